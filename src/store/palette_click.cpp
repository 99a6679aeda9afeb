/*
 * Applies a mouse press to one palette slot and returns what is left for the caller: a color to
 * use or a file to write. A right press, or a left press on an empty slot, goes through store.
 */
#include "store/palette_click.h"

#include <cstddef>

namespace {

PaletteAction store(PaletteSlot& slot, Rgba8 color) {
    slot = PaletteSlot{true, color.r, color.g, color.b, color.a};
    return PaletteAction{PaletteActionKind::stored, color, true};
}

}  // namespace

PaletteAction handle_palette_slot(Palette& palette, int slot, PaletteButtons pressed,
                                  Rgba8 current_rgba8) {
    if (slot < 0 || slot >= static_cast<int>(palette.slots.size())) return {};
    PaletteSlot& target = palette.slots[static_cast<std::size_t>(slot)];
    if (pressed.middle) {
        // Only the flag changes and the old color bytes stay, so filled must be tested before they
        // are read.
        target.filled = false;
        return PaletteAction{PaletteActionKind::cleared, {0, 0, 0, 0}, true};
    }
    if (pressed.right) return store(target, current_rgba8);
    if (pressed.left) {
        if (!target.filled) return store(target, current_rgba8);
        return PaletteAction{PaletteActionKind::use_color, {target.r, target.g, target.b, target.a}, false};
    }
    return {};
}
