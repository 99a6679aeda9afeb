// The screen picker's steps inside the frame. The desktop side (pointer
// hook or grab, screen capture, loupe) comes with the desktop integration;
// until then a pick can be started and cancelled with Escape, which
// restores the color the pick started from.
#include "app/actions.h"
#include "app/app_state.h"
#include "app/frame_steps.h"
#include "shell/window.h"

void start_picking(AppState& app) {
    app.picking = true;
    app.saved_color = app.color;
}

void update_screen_pick(AppState& app, double) {
    if (shell::key_pressed(shell::Key::escape)) {
        if (app.saved_color) app.color = *app.saved_color;
        app.picking = false;
    }
}
