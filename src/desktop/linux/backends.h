// The Linux desktop backends behind desktop.h and picker.h: X11 (Xlib and
// XRandR), Wayland (SDL's Wayland video backend) for the main window, and
// the screenshot portal for picking on a Wayland session. desktop_linux.cpp
// chooses between them at run time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "desktop/loupe.h"
#include "desktop/picker.h"
#include "desktop/screen_geometry.h"

namespace desktop {

// Whether the program runs in a Wayland session (WAYLAND_DISPLAY is set).
bool wayland_session();

}  // namespace desktop

namespace desktop::x11 {

void init_desktop();
bool style_title_bar();
bool set_window_icons();
bool setup_main_window();
void apply_topmost(bool on);
void minimize_window();
void toggle_maximize();
void close_window();
bool window_is_maximized();
bool cursor_in_main_window();
double setup_frame_pacing();
void pace_frame(double refresh_rate, double frame_start);

}  // namespace desktop::x11

namespace desktop::wayland {

bool style_title_bar();
bool set_window_icons();
bool setup_main_window();
void minimize_window();
void toggle_maximize();
void close_window();
bool window_is_maximized();
bool cursor_in_main_window();
double setup_frame_pacing();
void pace_frame(double refresh_rate, double frame_start);

}  // namespace desktop::wayland

// The picker's operations (see picker.h), once per backend.
#define ZED_PICKER_OPERATIONS                                                   \
    void start_screen_pick();                                                   \
    void stop_screen_pick();                                                    \
    void hide_loupe();                                                          \
    ScreenPoint cursor_position();                                              \
    void move_cursor(ScreenPoint point);                                        \
    ScreenCapture capture_screen(int32_t x, int32_t y, int32_t w, int32_t h);   \
    std::optional<ScreenPoint> take_pending_click();                            \
    bool loupe_exists();                                                        \
    LoupeAnchor loupe_anchor();                                                 \
    void present_loupe(const LoupeBitmap& bitmap, ScreenPoint position);

namespace desktop::x11 {
ZED_PICKER_OPERATIONS
// Whether the X server is XWayland (it cannot see the screen).
bool server_is_xwayland();
// zedudoz pick's keys and events, without a window of its own.
bool screen_pick_available();
void take_pick_keyboard();
PickKeys read_pick_keys();
void wait_for_pick_events(double seconds);
// Keeps the clipboard after the process ends (see clipboard_keeper.h).
bool keep_clipboard_text(const std::string& utf8);
}

namespace desktop::portal {
ZED_PICKER_OPERATIONS
PickProgress pick_progress();
// zedudoz pick's keys and events: the overlay's, through the shell.
void take_pick_keyboard();
PickKeys read_pick_keys();
void wait_for_pick_events(double seconds);
}

#undef ZED_PICKER_OPERATIONS
