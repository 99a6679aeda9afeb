// The panels, the format menu, the tooltip and the cursor: placeholders
// until the window's controls land.
#include "app/actions.h"
#include "app/app_state.h"
#include "app/frame_steps.h"

void rebuild_sliders_if_changed(AppState&, const Rgba8&) {}
void draw_panels(AppState&, const Rgba8&) {}
void update_last_copied(AppState&, const Rgba8&) {}
void draw_format_menu(AppState&) {}
void finish_tooltip_and_cursor(AppState&) {}
void copy_value_text(AppState&) {}
void copy_hex_label(AppState&) {}
bool apply_entry_text(AppState&) { return false; }
