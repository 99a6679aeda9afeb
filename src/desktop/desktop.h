// Desktop integration: the main window's behaviour on the desktop and frame
// pacing. One interface, one backend per platform (x11/, win32/); the logic
// that needs no operating system lives beside this header.
#pragma once

#include <cstdint>
#include <optional>

#include "shell/window.h"

namespace desktop {

// Once at startup, before the window exists: platform hooks such as an X
// error handler that logs instead of ending the process.
void init_desktop();

// The header's metrics for the window's own hit testing, in logical pixels.
struct HeaderMetricsValues {
    int32_t header_height = 0;
    int32_t window_height = 0;
    int32_t control_strip_width = 0;
};
void publish_header_metrics(const HeaderMetricsValues& metrics);
// Float to 32-bit int: truncates, saturates, NaN gives 0.
int32_t metric_to_int(double value);

// Each returns whether the main window was found.
bool style_title_bar();
bool set_window_icons();
bool setup_main_window();

void apply_topmost(bool on);
// Whether the desktop lets the window keep itself on top (Wayland does not).
bool topmost_available();
void minimize_window();
void toggle_maximize();
void close_window();
bool window_is_maximized();

// The resize cursor for a point of the main window (logical pixels from its
// top-left corner) over its edge bands, where the window system does not
// show one itself before a press (X11); none elsewhere.
std::optional<shell::CursorShape> resize_cursor_at(float x, float y);

// Whether the cursor lies inside the main window; keeps the last answer
// when it cannot be determined (true before the first answer).
bool cursor_in_main_window();

// Raises the timer resolution and returns the display refresh rate (>= 30).
double setup_frame_pacing();
// Returns once 1 / refresh_rate seconds have passed since frame_start.
void pace_frame(double refresh_rate, double frame_start);

}  // namespace desktop
