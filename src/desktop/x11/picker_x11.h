// Pieces of the Linux screen picker shared by its files: its own X
// connection (the grab's events arrive there and never in the window
// shell's connection; the loupe window lives on it too), the monitors
// and the loupe window's creation.
#pragma once

#include <X11/Xlib.h>

#include <vector>

#include "desktop/screen_geometry.h"

namespace desktop::x11 {

// Opened on first use and kept for the process; nullptr when no display.
Display* picker_display();

// The monitors' rectangles in root coordinates (XRandR), or the whole
// screen when XRandR reports none.
std::vector<ScreenRect> x_monitors(Display* display);

// Creates the loupe window unless it exists; it is shown by its first
// present_loupe.
void ensure_loupe_window();

// The keyboard of a pick without a window: key events that arrived on the
// picker's connection, and the end of its grab.
void note_pick_key(const XKeyEvent& event);
void release_pick_keyboard(Display* display);

}  // namespace desktop::x11
