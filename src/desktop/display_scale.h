// How much larger than its design size the main window opens on a high-DPI
// X11 display, where no per-window DPI exists: from the desktop's settings.
#pragma once

namespace desktop {

// Xft.dpi / 96 from the X resource database text (as XResourceManagerString
// gives it), else GDK_SCALE, else QT_SCALE_FACTOR (each may be null), else
// 1; never below 1. Values that do not read as positive numbers are skipped.
double x11_window_scale(const char* resources, const char* gdk_scale, const char* qt_scale_factor);

}  // namespace desktop
