// The palette: 100 slots, each empty or holding an 8-bit sRGB color with alpha.
#pragma once

#include <array>
#include <cstdint>

struct PaletteSlot {
    bool filled = false;
    uint8_t r = 0, g = 0, b = 0, a = 0;
};

inline constexpr int palette_slot_count = 100;

struct Palette {
    std::array<PaletteSlot, palette_slot_count> slots{};
};
