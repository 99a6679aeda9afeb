// Desktop integration on Linux (X11). The window commands and the display's
// refresh rate come with the desktop work; this backend already keeps the
// process alive on X errors and paces frames with a precise sleep.
// Our headers first: Xlib defines macros (CursorShape, None, ...) that
// clash with names of ours.
#include "desktop/desktop.h"
#include "desktop/pacing.h"
#include "shell/window.h"

#include <X11/Xlib.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

namespace desktop {

namespace {

bool g_cursor_inside = true;

int log_x_error(Display* display, XErrorEvent* event) {
    char text[256] = {};
    XGetErrorText(display, event->error_code, text, sizeof text);
    std::fprintf(stderr, "zedudoz: X error %d (%s), request %d.%d; carrying on\n",
                 event->error_code, text, event->request_code, event->minor_code);
    return 0;
}

bool main_window_exists() { return shell::native_window().x11_window != 0; }

}  // namespace

void init_desktop() { XSetErrorHandler(log_x_error); }

bool style_title_bar() { return main_window_exists(); }
bool set_window_icons() { return main_window_exists(); }
bool setup_main_window() { return main_window_exists(); }

void apply_topmost(bool) {}
void minimize_window() {}
void toggle_maximize() {}
void close_window() {}
bool window_is_maximized() { return shell::window_maximized(); }

bool cursor_in_main_window() {
    if (main_window_exists()) g_cursor_inside = shell::mouse_in_window();
    return g_cursor_inside;
}

double setup_frame_pacing() { return 60.0; }

void pace_frame(double refresh_rate, double frame_start) {
    const int64_t wait = pacing_wait_ns(refresh_rate, frame_start, shell::clock());
    if (wait < 0) return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    int64_t ns = static_cast<int64_t>(now.tv_nsec) + wait;
    timespec until{now.tv_sec + static_cast<time_t>(ns / 1000000000),
                   static_cast<long>(ns % 1000000000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}

}  // namespace desktop
