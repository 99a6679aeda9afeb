// zedudoz pick [--format NAME] [--copy] [--no-loupe]: the screen picker
// without the main window, for a desktop hotkey. A left click prints the
// pixel's value text and ends with status 0; Esc ends with status 1 and
// prints nothing. It reads and writes no state files.
#include <chrono>
#include <string>

#include "app/command_args.h"
#include "app/commands.h"
#include "color/color_state.h"
#include "desktop/clipboard_keeper.h"
#include "desktop/desktop.h"
#include "desktop/pick_frame.h"
#include "desktop/picker.h"
#include "text/format_catalogue.h"
#include "text/value_text.h"

namespace {

using cli::Args;

// About one frame of a 60 Hz display between looks at the cursor.
constexpr double frame_seconds = 1.0 / 60.0;
// Holding an arrow moves the cursor one pixel per interval of this length.
constexpr double nudge_interval = 0.05;

struct PickOptions {
    ColorFormat format = ColorFormat::HEX;
    bool copy = false;
    bool loupe = true;
};

std::optional<int> parse_options(Args& args, PickOptions& options) {
    while (!args.empty()) {
        const std::string_view word = args.take();
        bool missing = false;
        if (args.take_end_of_options(word)) continue;
        if (const auto name = args.value_of(word, "--format", missing)) {
            const std::optional<ColorFormat> format = cli::format_from_typed_name(*name);
            if (!format) return cli::bad_usage("unknown format '" + std::string(*name) + "'");
            options.format = *format;
        } else if (missing) {
            return cli::bad_usage("--format needs a format name");
        } else if (word == "--copy") {
            options.copy = true;
        } else if (word == "--no-loupe") {
            options.loupe = false;
        } else {
            return cli::bad_usage("unknown argument '" + std::string(word) + "'");
        }
    }
    return std::nullopt;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs the pick until a click or Esc; the clicked pixel, or nothing.
std::optional<desktop::PixelColor> pick(const PickOptions& options) {
    desktop::start_screen_pick();
    desktop::take_pick_keyboard();
    const auto start = std::chrono::steady_clock::now();
    double last_nudge = -nudge_interval;
    desktop::LoupeZoom zoom = desktop::default_loupe_zoom;
    std::optional<desktop::PixelColor> picked;
    for (;;) {
        // The click first: reading it also reads the keys that came with it.
        const std::optional<desktop::ScreenPoint> click = desktop::take_pending_click();
        if (click) {
            picked = desktop::pixel_at(*click);
            break;
        }
        const desktop::PickKeys keys = desktop::read_pick_keys();
        if (keys.escape) break;

        desktop::ScreenPoint cursor = desktop::cursor_position();
        const double now = seconds_since(start);
        const int dx = (keys.right ? 1 : 0) - (keys.left ? 1 : 0);
        const int dy = (keys.down ? 1 : 0) - (keys.up ? 1 : 0);
        if ((dx != 0 || dy != 0) && now - last_nudge > nudge_interval) {
            cursor = {cursor.x + dx, cursor.y + dy};
            desktop::move_cursor(cursor);
            last_nudge = now;
        }
        for (int step = keys.zoom; step > 0; --step) zoom = desktop::zoom_in(zoom);
        for (int step = keys.zoom; step < 0; ++step) zoom = desktop::zoom_out(zoom);
        desktop::loupe_frame(cursor, zoom, options.loupe, options.copy);
        desktop::wait_for_pick_events(frame_seconds);
    }
    desktop::stop_screen_pick();
    desktop::hide_loupe();
    return picked;
}

}  // namespace

int run_pick(Args args) {
    PickOptions options;
    if (const std::optional<int> status = parse_options(args, options)) return *status;
    desktop::init_desktop();
    if (!desktop::screen_pick_available()) {
        return cli::fail("cannot pick from this screen (no X display, or a Wayland session, where "
                         "only the window's Pick Screen works)");
    }

    const std::optional<desktop::PixelColor> pixel = pick(options);
    if (!pixel) return cli::status_cancelled;

    ColorState color = ColorState::default_record();
    color.set_rgb8(pixel->r, pixel->g, pixel->b);
    color.alpha = 1.0f;
    cli::write(stdout, make_value_text(options.format, color) + "\n");
    std::fflush(stdout);
    if (options.copy &&
        !desktop::keep_clipboard_text(make_hex6(pixel->r, pixel->g, pixel->b))) {
        return cli::fail("cannot put the color on the clipboard");
    }
    return cli::status_ok;
}
