/*
 * Decides what a copy action yields and how long its confirmation lasts, from the arguments alone.
 * The caller passes in the editing and picking flags and both times.
 */
#include "text/copy_text.h"

#include "text/value_text.h"

std::optional<ClipboardCopy> copy_for_action(CopyAction action, ColorFormat format,
                                             const ColorState& color, std::string_view hex_label,
                                             bool editing, bool picking) {
    switch (action) {
    case CopyAction::values_button:
        if (editing) return std::nullopt;
        return ClipboardCopy{make_value_text(format, color), CopyKind::values};
    case CopyAction::ctrl_c:
        if (editing || picking) return std::nullopt;
        return ClipboardCopy{make_value_text(format, color), CopyKind::values};
    case CopyAction::hex_button:
        return ClipboardCopy{std::string(hex_label), CopyKind::hex};
    case CopyAction::screen_pick: {
        // Read from the color itself, not from hex_label, and without alpha.
        const Rgb8 rgb = color.current_rgb8();
        return ClipboardCopy{make_hex6(rgb.r, rgb.g, rgb.b), CopyKind::hex};
    }
    }
    return std::nullopt;
}

bool copy_confirmation_shown(CopyKind button_kind, CopyKind copy_kind, double copy_time,
                             double now) {
    // Without the first test, a button of kind none would match a copy of kind none.
    return button_kind != CopyKind::none && copy_kind == button_kind &&
           now - copy_time < copy_confirmation_seconds;
}

// Exact equality holds only if copy_time was stored from the same frame time as now, not from a
// fresh clock reading.
bool copied_this_frame(double copy_time, double now) { return copy_time == now; }
