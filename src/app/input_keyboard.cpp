// The frame's keyboard step: the value field's text entry while it is being edited,
// otherwise the keyboard shortcuts.
#include <optional>
#include <string>

#include "app/actions.h"
#include "app/app_state.h"
#include "app/frame_steps.h"
#include "app/layout.h"
#include "app/text_entry.h"
#include "app/widgets.h"
#include "shell/window.h"
#include "text/color_text_parser.h"

namespace {

using shell::Key;

// A shortcut: the key pressed while Control or Super was held, as the press
// itself reports it, so that a chord whose keys all came and went since the
// last frame still counts.
bool command_pressed(Key key) {
    if (!shell::key_pressed(key)) return false;
    const shell::KeyModifiers held = shell::key_press_modifiers(key);
    return held.ctrl || held.super;
}

void edit_entry_text(AppState& app) {
    const double now = app.frame.start;
    for (uint32_t c = shell::pop_char(); c != 0; c = shell::pop_char()) {
        type_entry_char(app.edit.text, app.edit.select_all, c);
    }

    if (command_pressed(Key::a)) app.edit.select_all = true;
    if (command_pressed(Key::v)) {
        // An empty clipboard does nothing inside the entry.
        if (const std::optional<std::string> clip = shell::get_clipboard_text()) {
            std::string kept = filter_pasted_entry(*clip);
            if (!kept.empty()) {
                app.edit.text = std::move(kept);
                app.edit.select_all = false;
            }
        }
    }

    switch (backspace_action(shell::key_pressed(Key::backspace), shell::key_down(Key::backspace), now,
                             &app.edit.backspace_repeat_at)) {
        case BackspaceAction::press:
            if (app.edit.select_all) {
                app.edit.text.clear();
            } else {
                erase_last_char(app.edit.text);
            }
            app.edit.select_all = false;
            break;
        case BackspaceAction::repeat:
            erase_last_char(app.edit.text);
            break;
        case BackspaceAction::none:
            break;
    }

    if (shell::key_pressed(Key::enter) || shell::key_pressed(Key::keypad_enter)) {
        apply_entry_text(app);
    } else if (shell::key_pressed(Key::escape)) {
        app.edit.active = false;
    } else if (app.frame.left_pressed &&
               !mouse_inside(app.frame, content_rect(app.frame, layout::value_field_box))) {
        // Leaving the field applies what parses, without the error outline.
        apply_color_text(app.current.format, app.edit.text, app.current.color);
        app.edit.active = false;
    }
}

void run_shortcuts(AppState& app) {
    while (shell::pop_char() != 0) {
    }
    // A pick that ended in this frame's picker step still swallows the keys.
    if (app.picker.picking_at_pick_step) return;

    if (command_pressed(Key::c)) {
        copy_value_text(app);
    } else if (command_pressed(Key::v)) {
        const std::optional<std::string> clip = shell::get_clipboard_text();
        if (!clip || !apply_color_text(app.current.format, *clip, app.current.color)) {
            app.edit.error_time = app.frame.start;
        }
    } else if (shell::key_pressed(Key::p) && !command_pressed(Key::p)) {
        app.interaction.format_menu_open = false;
        start_picking(app);
    }
}

}  // namespace

void handle_keyboard(AppState& app) {
    if (app.edit.active) {
        edit_entry_text(app);
    } else {
        run_shortcuts(app);
    }
}
