// zedudoz pick [--format NAME] [--copy] [--no-loupe]: the screen picker
// without the main window, for a desktop hotkey. A left click prints the
// pixel's value text and ends with status 0; Esc ends with status 1 and
// prints nothing; a pick the desktop refuses (Wayland's screenshot portal)
// ends with status 2 and says why. It reads and writes no state files.
#include <chrono>
#include <string>

#include "app/command_args.h"
#include "app/commands.h"
#include "color/color_state.h"
#include "color/convert.h"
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

// How a pick ended.
struct PickOutcome {
    enum class Kind { picked, cancelled, failed };
    Kind kind = Kind::cancelled;
    std::optional<desktop::PixelColor> pixel;  // picked: also the desktop's own pick's color
    bool copied = false;                       // picked with --copy: the clipboard took it
    std::string failure;                       // failed: why
};

// The color is picked: with --copy it goes to the clipboard now, while the
// pick's windows still hold the input focus (Wayland wants that).
PickOutcome picked(const PickOptions& options, desktop::PixelColor pixel) {
    PickOutcome outcome{PickOutcome::Kind::picked, pixel, false, {}};
    if (options.copy) outcome.copied = desktop::keep_clipboard_text(make_hex6(pixel.r, pixel.g, pixel.b));
    return outcome;
}

// Runs the pick until a click, Esc, or the end of a pick that the desktop
// runs (its screenshot service failing, or its own picker's color).
PickOutcome run_screen_pick(const PickOptions& options) {
    desktop::start_screen_pick();
    desktop::take_pick_keyboard();
    const auto start = std::chrono::steady_clock::now();
    double last_nudge = -nudge_interval;
    desktop::LoupeZoom zoom = desktop::default_loupe_zoom;
    PickOutcome outcome;
    for (;;) {
        const desktop::PickProgress progress = desktop::pick_progress();
        if (progress.stage == desktop::PickStage::waiting) {
            // The screenshot is not there yet; no window of ours has the
            // keys then (a signal still ends the command).
            desktop::wait_for_pick_events(frame_seconds);
            continue;
        }
        if (progress.stage == desktop::PickStage::failed) {
            outcome.kind = progress.declined ? PickOutcome::Kind::cancelled : PickOutcome::Kind::failed;
            outcome.failure = progress.failure;
            break;
        }
        if (progress.stage == desktop::PickStage::chosen) {
            outcome = picked(options, {to_byte(progress.red), to_byte(progress.green),
                                       to_byte(progress.blue)});
            break;
        }
        // The click first: reading it also reads the keys that came with it.
        if (const std::optional<desktop::ScreenPoint> click = desktop::take_pending_click()) {
            outcome = picked(options, desktop::pixel_at(*click));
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
    return outcome;
}

// The pick and what it prints; the command's status.
int pick_and_print(const PickOptions& options) {
    const PickOutcome outcome = run_screen_pick(options);
    if (outcome.kind == PickOutcome::Kind::failed) return cli::fail("cannot pick: " + outcome.failure);
    if (!outcome.pixel) return cli::status_cancelled;

    ColorState color = ColorState::default_record();
    color.set_rgb8(outcome.pixel->r, outcome.pixel->g, outcome.pixel->b);
    color.alpha = 1.0f;
    cli::write(stdout, make_value_text(options.format, color) + "\n");
    std::fflush(stdout);
    if (options.copy && !outcome.copied) return cli::fail("cannot put the color on the clipboard");
    return cli::status_ok;
}

}  // namespace

int run_pick(Args args) {
    PickOptions options;
    if (const std::optional<int> status = parse_options(args, options)) return *status;
    desktop::init_desktop();
    if (!desktop::screen_pick_available())
        return cli::fail("cannot pick from this screen (no X or Wayland display)");

    if (options.copy) {
        const desktop::KeeperSplit split = desktop::split_for_clipboard_keeper();
        if (split.starter) {
            if (split.status) return *split.status;
            return cli::fail("the pick ended without a result");
        }
    }
    const int status = pick_and_print(options);
    desktop::end_clipboard_keeper_command(status);
    return status;
}
