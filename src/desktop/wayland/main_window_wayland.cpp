// The main window on Wayland, through SDL's Wayland video backend: the
// compositor moves and resizes the borderless window for the shell's hit
// test, and the header's commands are SDL's. Wayland has no client icons
// beyond the desktop file and no title-bar styling; both count as done.
#include "desktop/desktop.h"
#include "desktop/header_metrics.h"
#include "desktop/linux/backends.h"
#include "desktop/linux/shell_hit_area.h"
#include "desktop/pacing.h"
#include "desktop/refresh_rate.h"
#include "desktop/window_hit_test.h"
#include "shell/window.h"

namespace desktop::wayland {

namespace {

shell::HitArea answer_hit_test(int x, int y) {
    const int32_t width = metric_to_int(shell::window_width());
    const int32_t height = metric_to_int(shell::window_height());
    return to_shell_hit_area(hit_test_window(x, y, width, height, read_header_metrics()));
}

}  // namespace

bool style_title_bar() { return shell::window_system() == shell::WindowSystem::wayland; }

bool set_window_icons() { return shell::window_system() == shell::WindowSystem::wayland; }

bool setup_main_window() {
    if (shell::window_system() != shell::WindowSystem::wayland) return false;
    shell::set_window_bordered(false);
    shell::set_window_hit_test(answer_hit_test);
    return true;
}

void minimize_window() { shell::minimize_window(); }

void toggle_maximize() { shell::toggle_maximized(); }

void close_window() { shell::request_close(); }

bool window_is_maximized() { return shell::window_maximized(); }

// The compositor tells a client only about the pointer over its own
// surfaces, which is what SDL's mouse focus follows.
bool cursor_in_main_window() { return shell::mouse_in_window(); }

double setup_frame_pacing() {
    const shell::DisplayRates rates = shell::display_rates();
    return choose_refresh_rate(
        [&](int i) -> std::optional<double> {
            if (i < static_cast<int>(rates.modes.size())) return rates.modes[i];
            return std::nullopt;
        },
        [&] { return rates.current; });
}

void pace_frame(double refresh_rate, double frame_start) {
    const int64_t wait = pacing_wait_ns(refresh_rate, frame_start, shell::clock());
    if (wait >= 0) shell::sleep_after_clock(wait);
}

}  // namespace desktop::wayland
