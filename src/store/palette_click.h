// What a mouse press on a palette slot does: middle clears, right stores the
// current color, left uses a filled slot or stores into an empty one.
#pragma once

#include "color/convert.h"
#include "store/palette.h"

// The buttons that went down this frame.
struct PaletteButtons {
    bool left = false;
    bool middle = false;
    bool right = false;
};

enum class PaletteActionKind { none, use_color, stored, cleared };

struct PaletteAction {
    PaletteActionKind kind = PaletteActionKind::none;
    // The slot's color, for use_color: the caller sets the color from it.
    Rgba8 color{0, 0, 0, 0};
    // The palette changed (or was cleared again) and its file is due.
    bool write_file = false;
};

// One action per call, buttons tested middle, right, left. `slot` outside
// 0..99 does nothing.
PaletteAction handle_palette_slot(Palette& palette, int slot, PaletteButtons pressed,
                                  Rgba8 current_rgba8);
