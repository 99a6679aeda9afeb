// The copy actions with their bookkeeping, the entry's apply, and the
// last-copied color that follows any copy of the frame.
#include "app/actions.h"

#include <optional>

#include "app/app_state.h"
#include "app/frame_steps.h"
#include "shell/window.h"
#include "text/color_text_parser.h"
#include "text/copy_text.h"

namespace {

void copy_to_clipboard(AppState& app, CopyAction action) {
    const std::optional<ClipboardCopy> copy =
        copy_for_action(action, app.current.format, app.current.color, app.current.hex_label, app.edit.active,
                        app.interaction.picking);
    if (!copy) return;
    // A failed write cannot be seen; the confirmation shows all the same.
    shell::set_clipboard_text(copy->text);
    app.current.copy_kind = static_cast<uint8_t>(copy->kind);
    app.current.copy_time = app.frame.start;
}

}  // namespace

void copy_value_text(AppState& app) { copy_to_clipboard(app, CopyAction::ctrl_c); }

void copy_hex_label(AppState& app) { copy_to_clipboard(app, CopyAction::hex_button); }

bool apply_entry_text(AppState& app) {
    if (apply_color_text(app.current.format, app.edit.text, app.current.color)) {
        app.edit.active = false;
        return true;
    }
    app.edit.error_time = app.frame.start;
    return false;
}

void update_last_copied(AppState& app, const Rgba8& rgba8) {
    if (copied_this_frame(app.current.copy_time, app.frame.start)) app.current.last_copied = rgba8;
}
