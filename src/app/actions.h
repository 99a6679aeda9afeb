// Actions that more than one control or shortcut triggers.
#pragma once

struct AppState;

// Copies the current format's value text (Ctrl+C, the value field button).
void copy_value_text(AppState& app);
// Copies the hex label (the hex button).
void copy_hex_label(AppState& app);
// Applies the entry text for the current format: true when it parsed; on
// failure the field's outline turns red.
bool apply_entry_text(AppState& app);
// Sets `interaction.picking` and starts the screen picker with the current color.
void start_picking(AppState& app);
