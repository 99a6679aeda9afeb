// Process-wide setup of the Linux backend and its X error handling: an X
// error is logged and never ends the program.
// Our headers first: Xlib defines macros (CursorShape, None, ...) that
// clash with names of ours.
#include "desktop/desktop.h"
#include "desktop/x11/x_errors.h"

#include <X11/Xlib.h>

#include <cstdio>

namespace desktop::x11 {

namespace {

struct ErrorTrap {
    Display* display = nullptr;
    int first_error = 0;
};

ErrorTrap g_trap;

int handle_x_error(Display* display, XErrorEvent* event) {
    if (g_trap.display != nullptr && display == g_trap.display) {
        if (g_trap.first_error == 0) g_trap.first_error = event->error_code;
        return 0;
    }
    char text[256] = {};
    XGetErrorText(display, event->error_code, text, sizeof text);
    std::fprintf(stderr, "zedudoz: X error %d (%s), request %d.%d; carrying on\n",
                 event->error_code, text, event->request_code, event->minor_code);
    return 0;
}

}  // namespace

void install_x_error_handler() { XSetErrorHandler(handle_x_error); }

void begin_x_error_trap(Display* display) {
    XSync(display, False);
    g_trap = {display, 0};
}

int end_x_error_trap(Display* display) {
    XSync(display, False);
    const int error = g_trap.first_error;
    g_trap = {};
    return error;
}

void init_desktop() { install_x_error_handler(); }

}  // namespace desktop::x11
