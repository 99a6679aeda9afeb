// The steps of one frame that are filled in as the window's controls land.
// Each is called at its place in the frame cycle.
#pragma once

#include <string>

struct AppState;
struct Rgba8;

void animate_palette_scroll(AppState& app, double frame_time);
void update_screen_pick(AppState& app, double t);
void handle_keyboard(AppState& app);
void update_interactive_and_press(AppState& app);
void handle_mouse_wheel(AppState& app);
void update_drag(AppState& app);
void rebuild_sliders_if_changed(AppState& app, const Rgba8& rgba8);
void draw_panels(AppState& app, const Rgba8& rgba8);
void update_last_copied(AppState& app, const Rgba8& rgba8);
void draw_format_menu(AppState& app);
void finish_tooltip_and_cursor(AppState& app);
void save_state_if_changed(AppState& app, const Rgba8& rgba8);
void load_saved_state(AppState& app);
void load_saved_palette(AppState& app);
void sync_palette_file(AppState& app);
// The failed-save sign's text, empty while everything is saved.
const std::string& save_sign_text(const AppState& app);
