// Frame steps whose controls are not in the window yet: each keeps its place
// in the cycle and does nothing until its control lands.
#include "app/frame_steps.h"

#include <cmath>

#include "app/app_state.h"

void animate_palette_scroll(AppState& app, double frame_time) {
    app.scroll_pos += (app.scroll_target - app.scroll_pos) *
                      (1.0f - static_cast<float>(std::exp(-16.0 * frame_time)));
    if (std::fabs(app.scroll_target - app.scroll_pos) < 0.002f) app.scroll_pos = app.scroll_target;
}

void update_screen_pick(AppState&, double) {}
void handle_keyboard(AppState&) {}
void update_interactive_and_press(AppState& app) {
    app.interactive = !(app.picking || app.format_menu_open) && !app.editing;
}
void handle_mouse_wheel(AppState&) {}
void update_drag(AppState& app) {
    if (!shell::mouse_down(shell::MouseButton::left)) app.drag = {};
}
void rebuild_sliders_if_changed(AppState&, const Rgba8&) {}
void update_area_caches(AppState&) {}
void draw_panels(AppState&, const Rgba8&) {}
void update_last_copied(AppState&, const Rgba8&) {}
void draw_format_menu(AppState&) {}
void finish_tooltip_and_cursor(AppState&) {}
