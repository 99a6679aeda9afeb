// Switching the calling thread to per-monitor DPI awareness for the calls
// that must see physical screen pixels.
#pragma once

#include <windows.h>

namespace desktop {

// Switches the thread to per-monitor awareness (v2) and returns the previous
// context, or null when the system refused (older Windows, Wine).
DPI_AWARENESS_CONTEXT enter_per_monitor_dpi();
// Puts the previous context back; a null context is left alone.
void leave_per_monitor_dpi(DPI_AWARENESS_CONTEXT previous);

}  // namespace desktop
