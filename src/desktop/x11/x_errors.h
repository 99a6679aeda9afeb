// X error handling of the Linux backend: errors are logged and the program
// carries on; a trap collects one display's errors around a few requests
// whose failure the caller wants to see.
#pragma once

#include <X11/Xlib.h>

namespace desktop::x11 {

void install_x_error_handler();

// Between begin and end, errors of `display` are recorded instead of
// logged; end syncs and returns the first error code (0 for none).
void begin_x_error_trap(Display* display);
int end_x_error_trap(Display* display);

}  // namespace desktop::x11
