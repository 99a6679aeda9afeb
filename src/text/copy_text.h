// Which text each copy action puts on the clipboard, and the confirmation
// and last-copied rules that follow a copy. The frame loop owns the
// clipboard call and the bookkeeping fields; these decide what goes there.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "color/color_format.h"
#include "color/color_state.h"

enum class CopyKind : uint8_t { none = 0, values = 1, hex = 2 };

enum class CopyAction : uint8_t {
    values_button,  // "Copy values  (Ctrl+C)" clicked
    ctrl_c,
    hex_button,     // "Copy hex" clicked
    screen_pick,    // a click while picking, after the pixel became the color
};

struct ClipboardCopy {
    std::string text;
    CopyKind kind = CopyKind::none;
};

// How long a copy button shows its check mark after a copy of its kind.
inline constexpr double copy_confirmation_seconds = 1.2;

// The text and kind of a copy action, or nothing when the action copies
// nothing: the values button and Ctrl+C while the value field is being
// edited, Ctrl+C during a screen pick. `hex_label` is the label built this
// frame, which the hex button copies as it is.
std::optional<ClipboardCopy> copy_for_action(CopyAction action, ColorFormat format,
                                             const ColorState& color, std::string_view hex_label,
                                             bool editing, bool picking);

// True while the button of `button_kind` shows its check mark.
bool copy_confirmation_shown(CopyKind button_kind, CopyKind copy_kind, double copy_time,
                             double now);

// True when a copy of any kind happened in the frame that started at `now`;
// last_copied then takes this frame's 8-bit color.
bool copied_this_frame(double copy_time, double now);
