// The Linux desktop layer: each operation goes to the backend that serves
// it. The main window's operations follow the window system SDL opened the
// window on (X11 or Wayland); the picker reads the screen through X11 on an
// X session, and on a Wayland session through the screenshot portal, also
// for an X11 window under XWayland, whose X server cannot see the screen
// (told by WAYLAND_DISPLAY, or by the server's XWAYLAND extension where the
// variable did not reach the program).
#include <cmath>
#include <cstdlib>

#include "desktop/desktop.h"
#include "desktop/header_metrics.h"
#include "desktop/linux/backends.h"
#include "desktop/picker.h"
#include "desktop/window_hit_test.h"
#include "shell/window.h"

namespace desktop {

namespace {

bool wayland_window() { return shell::window_system() == shell::WindowSystem::wayland; }

// Chosen when a pick starts and kept until the next one.
bool g_portal_pick = false;

}  // namespace

bool wayland_session() {
    const char* display = std::getenv("WAYLAND_DISPLAY");
    return display && *display;
}

void init_desktop() { x11::init_desktop(); }

bool style_title_bar() { return wayland_window() ? wayland::style_title_bar() : x11::style_title_bar(); }
bool set_window_icons() { return wayland_window() ? wayland::set_window_icons() : x11::set_window_icons(); }
bool setup_main_window() { return wayland_window() ? wayland::setup_main_window() : x11::setup_main_window(); }

void apply_topmost(bool on) {
    // Wayland lets no client keep itself on top.
    if (!wayland_window()) x11::apply_topmost(on);
}

bool topmost_available() { return !wayland_window(); }

void minimize_window() { wayland_window() ? wayland::minimize_window() : x11::minimize_window(); }
void toggle_maximize() { wayland_window() ? wayland::toggle_maximize() : x11::toggle_maximize(); }
void close_window() { wayland_window() ? wayland::close_window() : x11::close_window(); }
bool window_is_maximized() { return wayland_window() ? wayland::window_is_maximized() : x11::window_is_maximized(); }

// Neither window system shows a resize cursor over the bands before a
// press (the window draws its own frame).
std::optional<shell::CursorShape> resize_cursor_at(float x, float y) {
    const int32_t width = metric_to_int(shell::window_width());
    const int32_t height = metric_to_int(shell::window_height());
    return resize_cursor(hit_test_window(metric_to_int(std::floor(x)), metric_to_int(std::floor(y)),
                                         width, height, read_header_metrics()));
}

bool cursor_in_main_window() {
    return wayland_window() ? wayland::cursor_in_main_window() : x11::cursor_in_main_window();
}

double setup_frame_pacing() { return wayland_window() ? wayland::setup_frame_pacing() : x11::setup_frame_pacing(); }

void pace_frame(double refresh_rate, double frame_start) {
    wayland_window() ? wayland::pace_frame(refresh_rate, frame_start)
                     : x11::pace_frame(refresh_rate, frame_start);
}

void start_screen_pick() {
    g_portal_pick = wayland_session() || x11::server_is_xwayland();
    g_portal_pick ? portal::start_screen_pick() : x11::start_screen_pick();
}

PickProgress pick_progress() { return g_portal_pick ? portal::pick_progress() : PickProgress{}; }

void stop_screen_pick() { g_portal_pick ? portal::stop_screen_pick() : x11::stop_screen_pick(); }
void hide_loupe() { g_portal_pick ? portal::hide_loupe() : x11::hide_loupe(); }
ScreenPoint cursor_position() { return g_portal_pick ? portal::cursor_position() : x11::cursor_position(); }
void move_cursor(ScreenPoint point) { g_portal_pick ? portal::move_cursor(point) : x11::move_cursor(point); }

ScreenCapture capture_screen(int32_t x, int32_t y, int32_t w, int32_t h) {
    return g_portal_pick ? portal::capture_screen(x, y, w, h) : x11::capture_screen(x, y, w, h);
}

std::optional<ScreenPoint> take_pending_click() {
    return g_portal_pick ? portal::take_pending_click() : x11::take_pending_click();
}

bool loupe_exists() { return g_portal_pick ? portal::loupe_exists() : x11::loupe_exists(); }
LoupeAnchor loupe_anchor() { return g_portal_pick ? portal::loupe_anchor() : x11::loupe_anchor(); }

void present_loupe(const LoupeBitmap& bitmap, ScreenPoint position) {
    g_portal_pick ? portal::present_loupe(bitmap, position) : x11::present_loupe(bitmap, position);
}

// zedudoz pick: on an X session it grabs the X keyboard; on a Wayland
// session the overlay over the portal's screenshot gets the keys.
bool screen_pick_available() { return wayland_session() || x11::screen_pick_available(); }
void take_pick_keyboard() { g_portal_pick ? portal::take_pick_keyboard() : x11::take_pick_keyboard(); }
PickKeys read_pick_keys() { return g_portal_pick ? portal::read_pick_keys() : x11::read_pick_keys(); }

void wait_for_pick_events(double seconds) {
    g_portal_pick ? portal::wait_for_pick_events(seconds) : x11::wait_for_pick_events(seconds);
}

}  // namespace desktop
