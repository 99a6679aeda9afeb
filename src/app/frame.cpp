#include <cmath>

#include "app/app.h"
#include "app/app_state.h"
#include "app/color_area.h"
#include "app/frame_geometry.h"
#include "app/frame_steps.h"
#include "app/header.h"
#include "desktop/desktop.h"
#include "selftest/smoke_test.h"
#include "shell/gfx.h"
#include "shell/window.h"

namespace {

void publish_metrics(float ui_scale, float window_h) {
    desktop::publish_header_metrics({desktop::metric_to_int(32.0 * ui_scale),
                                     desktop::metric_to_int(window_h),
                                     desktop::metric_to_int(200.0 * ui_scale)});
}

}  // namespace

FrameResult run_frame(AppState& app) {
    // 1-2. Clock and clear.
    app.frame_start = shell::clock();
    shell::clear_background({30, 30, 28, 255});

    // 3. Window upkeep, retried until the window exists.
    if (!app.title_bar_styled) app.title_bar_styled = desktop::style_title_bar();
    if (!app.icons_set) app.icons_set = desktop::set_window_icons();

    // 4. Window size and scale.
    const float w = shell::window_width();
    const float h = shell::window_height();
    const FrameGeometry geometry = compute_frame_geometry(w, h, shell::display_scale());
    app.ui_scale = geometry.ui_scale;

    // 5-7. Header metrics for the window's own hit testing; first-time setup.
    publish_metrics(app.ui_scale, h);
    if (!app.subclassed) app.subclassed = desktop::setup_main_window();
    if (app.subclassed && !app.topmost_applied) {
        desktop::apply_topmost(app.always_on_top);
        app.topmost_applied = true;
    }

    // 8. Whether the cursor is over the window.
    const bool cursor_inside = desktop::cursor_in_main_window();

    // 9-10. Pixel scale, camera and the content block's origin.
    app.pixel_scale = geometry.pixel_scale;
    shell::set_camera(app.ui_scale, w, h);
    app.view_w = geometry.view_w;
    app.view_h = geometry.view_h;
    app.origin_x = geometry.origin_x;
    app.origin_y = geometry.origin_y;

    // 11. The mouse in design units, or far away when out of play.
    if (cursor_inside || shell::mouse_down(shell::MouseButton::left) ||
        shell::mouse_down(shell::MouseButton::right)) {
        app.mouse_x = shell::mouse_x() / app.ui_scale;
        app.mouse_y = shell::mouse_y() / app.ui_scale;
    } else {
        app.mouse_x = mouse_out_of_play;
        app.mouse_y = mouse_out_of_play;
    }

    // 12. Input snapshot; per-frame requests start empty.
    app.left_pressed = shell::mouse_pressed(shell::MouseButton::left);
    app.cursor_request = CursorShape::arrow;
    app.tooltip_text.reset();

    // 13. Layout rectangles.
    for (int i = 0; i < 4; ++i) {
        app.slider_rects[i] = {app.origin_x + 334, app.origin_y + 113 + 25.0f * static_cast<float>(i),
                               112, 12};
    }

    // 14-19. Palette scroll, picker, keyboard, press, wheel, drag.
    sync_palette_file(app);
    animate_palette_scroll(app, shell::frame_time());
    app.picking_at_pick_step = app.picking;
    if (app.picking) update_screen_pick(app, app.frame_start);
    handle_keyboard(app);
    update_interactive_and_press(app);
    handle_mouse_wheel(app);
    update_drag(app);

    // 20-21. The frame's 8-bit color, sliders and color-area caches.
    const Rgba8 rgba8 = app.color.current_rgba8();
    rebuild_sliders_if_changed(app, rgba8);
    update_area_caches(app);

    // 22. Draw the window and handle its clicks.
    draw_panels(app, rgba8);
    update_last_copied(app, rgba8);
    draw_format_menu(app);
    draw_header(app);
    finish_tooltip_and_cursor(app);

    // 23. The state file.
    save_state_if_changed(app, rgba8);

    // 24. The self-test.
    if (app.smoke_dir) {
        switch (run_smoke_step(app, app.frame_start)) {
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
