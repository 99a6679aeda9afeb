#include <cmath>

#include "app/app.h"
#include "app/app_state.h"
#include "app/color_area.h"
#include "app/frame_geometry.h"
#include "app/frame_steps.h"
#include "app/header.h"
#include "app/layout.h"
#include "app/theme.h"
#include "desktop/desktop.h"
#include "selftest/smoke_test.h"
#include "shell/gfx.h"
#include "shell/window.h"

namespace {

void publish_metrics(float ui_scale, float window_h) {
    desktop::publish_header_metrics({desktop::metric_to_int(double{header_height} * ui_scale),
                                     desktop::metric_to_int(window_h),
                                     desktop::metric_to_int(double{layout::header_buttons_width} * ui_scale)});
}

}  // namespace

FrameResult run_frame(AppState& app) {
    // Clock and clear.
    app.frame.start = shell::clock();
    const Rgba& clear = theme::background;
    shell::clear_background(shell::to_color8(clear.r, clear.g, clear.b, clear.a));

    // Window upkeep, retried until the window exists.
    if (!app.window.title_bar_styled) app.window.title_bar_styled = desktop::style_title_bar();
    if (!app.window.icons_set) app.window.icons_set = desktop::set_window_icons();

    // Window size and scale.
    const float w = shell::window_width();
    const float h = shell::window_height();
    const FrameGeometry geometry = compute_frame_geometry(w, h, shell::display_scale());
    app.frame.ui_scale = geometry.ui_scale;

    // Header metrics for the window's own hit testing; first-time setup.
    publish_metrics(app.frame.ui_scale, h);
    if (!app.window.subclassed) app.window.subclassed = desktop::setup_main_window();
    if (app.window.subclassed && !app.window.topmost_applied) {
        desktop::apply_topmost(app.settings.always_on_top);
        app.window.topmost_applied = true;
    }

    // Whether the cursor is over the window.
    const bool cursor_inside = desktop::cursor_in_main_window();

    // Pixel scale, camera and the content block's origin.
    app.pixel_scale = geometry.pixel_scale;
    shell::set_camera(app.frame.ui_scale, w, h);
    app.frame.view_w = geometry.view_w;
    app.frame.view_h = geometry.view_h;
    app.frame.origin_x = geometry.origin_x;
    app.frame.origin_y = geometry.origin_y;

    // The mouse in design units, or far away when out of play.
    if (cursor_inside || shell::mouse_down(shell::MouseButton::left) ||
        shell::mouse_down(shell::MouseButton::right)) {
        app.frame.mouse_x = shell::mouse_x() / app.frame.ui_scale;
        app.frame.mouse_y = shell::mouse_y() / app.frame.ui_scale;
    } else {
        app.frame.mouse_x = mouse_out_of_play;
        app.frame.mouse_y = mouse_out_of_play;
    }

    // Input snapshot; per-frame requests start empty.
    app.frame.left_pressed = shell::mouse_pressed(shell::MouseButton::left);
    app.cursor.request = CursorShape::arrow;
    app.tooltip.text.reset();

    // Layout rectangles.
    for (int i = 0; i < 4; ++i) {
        app.current.slider_rects[i] = layout::channel_track(app.frame.origin_x, app.frame.origin_y, i);
    }

    // Palette scroll, picker, keyboard, press, wheel, drag.
    sync_palette_file(app);
    animate_palette_scroll(app, shell::frame_time());
    app.picker.picking_at_pick_step = app.interaction.picking;
    if (app.interaction.picking) update_screen_pick(app, app.frame.start);
    handle_keyboard(app);
    update_interactive_and_press(app);
    handle_mouse_wheel(app);
    update_drag(app);

    // The frame's 8-bit color, sliders and color-area caches.
    const Rgba8 rgba8 = app.current.color.current_rgba8();
    rebuild_sliders_if_changed(app, rgba8);
    update_area_caches(app);

    // Draw the window and handle its clicks.
    draw_panels(app, rgba8);
    update_last_copied(app, rgba8);
    draw_format_menu(app);
    draw_header(app);
    finish_tooltip_and_cursor(app);

    // The state file.
    save_state_if_changed(app, rgba8);

    // The self-test.
    if (app.self_test.dir) {
        switch (run_smoke_step(app, app.frame.start)) {
            case SmokeStatus::running:
                break;
            case SmokeStatus::finished:
                return FrameResult::finished;
            case SmokeStatus::failed:
                return FrameResult::failed;
        }
    }
    return FrameResult::running;
}
