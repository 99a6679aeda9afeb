// Showing a new X11 window with a deadline.
#pragma once

namespace shell {

// Maps the window and waits until the X server reports it mapped, at most
// timeout_seconds; false when it was not mapped by then. The map request is
// repeated every second meanwhile: a window manager that starts at the same
// moment as the program can take the first request in while it starts and
// leave it unanswered until some later event wakes it. `display` is an Xlib
// Display*.
bool map_x11_window(void* display, unsigned long window, double timeout_seconds);

}  // namespace shell
