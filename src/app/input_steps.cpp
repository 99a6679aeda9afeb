// Keyboard, press hit test, wheel and drag update: placeholders until the
// window's input handling lands.
#include "app/app_state.h"
#include "app/frame_steps.h"

void handle_keyboard(AppState&) {}
void update_interactive_and_press(AppState& app) {
    app.interactive = !(app.picking || app.format_menu_open) && !app.editing;
}
void handle_mouse_wheel(AppState&) {}
void update_drag(AppState& app) {
    if (!shell::mouse_down(shell::MouseButton::left)) app.drag = {};
}
