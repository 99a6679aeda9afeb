// The screen picker's steps inside the frame: the live preview of the pixel
// under the cursor, the arrow-key nudge, the loupe, and the pick or the
// cancel that ends it. The desktop layer catches the click and reads the
// screen.
#include "app/actions.h"
#include "app/app_state.h"
#include "app/frame_steps.h"
#include "desktop/loupe.h"
#include "desktop/pick_frame.h"
#include "desktop/picker.h"
#include "shell/window.h"
#include "text/copy_text.h"
#include "text/value_text.h"

namespace {

// Holding an arrow moves the cursor one pixel per interval of this length.
constexpr double nudge_interval = 0.05;

int held(shell::Key key) { return shell::key_down(key) ? 1 : 0; }

// Sets the color's R, G, B from a screen pixel; alpha stays.
void take_color(AppState& app, const desktop::PixelColor& pixel) {
    app.current.color.set_rgb(pixel.r / 255.0f, pixel.g / 255.0f, pixel.b / 255.0f);
}

void end_pick() {
    desktop::stop_screen_pick();
    desktop::hide_loupe();
}

// A pick that ended without a color: the previous one comes back and the
// value field's outline shows the failure.
void fail_pick(AppState& app, double t) {
    if (app.picker.saved_color) app.current.color = *app.picker.saved_color;
    app.edit.error_time = t;
    app.interaction.picking = false;
    end_pick();
}

void copy_picked_hex(AppState& app, double t) {
    const Rgb8 rgb = app.current.color.current_rgb8();
    shell::set_clipboard_text(make_hex6(rgb.r, rgb.g, rgb.b));
    app.current.copy_kind = static_cast<uint8_t>(CopyKind::hex);
    app.current.copy_time = t;
    app.interaction.picking = false;
    end_pick();
}

}  // namespace

void start_picking(AppState& app) {
    app.interaction.picking = true;
    app.picker.saved_color = app.current.color;
    desktop::start_screen_pick();
}

void update_screen_pick(AppState& app, double t) {
    const desktop::PickProgress progress = desktop::pick_progress();
    switch (progress.stage) {
        case desktop::PickStage::waiting:
            // Still waiting for the desktop's screenshot: Esc gives up.
            if (shell::key_pressed(shell::Key::escape)) {
                if (app.picker.saved_color) app.current.color = *app.picker.saved_color;
                app.interaction.picking = false;
                end_pick();
            }
            return;
        case desktop::PickStage::failed: fail_pick(app, t); return;
        case desktop::PickStage::chosen:
            app.current.color.set_rgb(progress.red, progress.green, progress.blue);
            copy_picked_hex(app, t);
            return;
        case desktop::PickStage::live: break;
    }

    desktop::ScreenPoint cursor = desktop::cursor_position();

    if (t - app.picker.last_nudge_time > nudge_interval) {
        const int dx = held(shell::Key::right) - held(shell::Key::left);
        const int dy = held(shell::Key::down) - held(shell::Key::up);
        if (dx != 0 || dy != 0) {
            cursor = {cursor.x + dx, cursor.y + dy};
            desktop::move_cursor(cursor);
            app.picker.last_nudge_time = t;
        }
    }

    if (shell::key_pressed(shell::Key::plus) || shell::key_pressed(shell::Key::keypad_plus)) {
        app.picker.loupe_zoom = desktop::zoom_in(app.picker.loupe_zoom);
    }
    if (shell::key_pressed(shell::Key::minus) || shell::key_pressed(shell::Key::keypad_minus)) {
        app.picker.loupe_zoom = desktop::zoom_out(app.picker.loupe_zoom);
    }
    take_color(app, desktop::loupe_frame(cursor, app.picker.loupe_zoom, true));

    if (const std::optional<desktop::ScreenPoint> click = desktop::take_pending_click()) {
        take_color(app, desktop::pixel_at(*click));
        copy_picked_hex(app, t);
    } else if (shell::key_pressed(shell::Key::escape)) {
        if (app.picker.saved_color) app.current.color = *app.picker.saved_color;
        app.interaction.picking = false;
        end_pick();
    }
}
