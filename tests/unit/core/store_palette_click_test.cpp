/*
 * Checks what pressing mouse buttons on one palette slot does to the palette and what the caller
 * is told to do next. A table of cases hands handle_palette_slot a slot's content and a set of
 * pressed buttons, then compares the returned kind, the write flag and the slot afterwards. A
 * second test passes slot numbers just outside the palette and expects no action.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "store/palette_click.h"

namespace {

constexpr Rgba8 current{10, 20, 30, 40};
constexpr PaletteSlot red{true, 255, 0, 0, 128};

// Two empty slots are equal whatever their color bytes hold, so a clear that leaves the old color
// bytes in place still passes.
bool same(const PaletteSlot& a, const PaletteSlot& b) {
    return a.filled == b.filled && (!a.filled || (a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a));
}

TEST(StorePaletteClick, ButtonsOnFilledAndEmptySlots) {
    constexpr PaletteSlot empty{};
    constexpr PaletteSlot stored{true, 10, 20, 30, 40};
    struct Case {
        std::string_view name;
        PaletteSlot before;
        PaletteButtons pressed;
        PaletteActionKind kind;
        bool write_file;
        PaletteSlot after;
    };
    // The pressed flags stand for left, middle and right, in that order.
    const Case cases[] = {
        {"middle clears", red, {false, true, false}, PaletteActionKind::cleared, true, empty},
        {"middle on empty still writes", empty, {false, true, false}, PaletteActionKind::cleared, true, empty},
        {"right replaces", red, {false, false, true}, PaletteActionKind::stored, true, stored},
        {"right stores into empty", empty, {false, false, true}, PaletteActionKind::stored, true, stored},
        {"left uses filled", red, {true, false, false}, PaletteActionKind::use_color, false, red},
        {"left stores into empty", empty, {true, false, false}, PaletteActionKind::stored, true, stored},
        {"middle wins over right and left", red, {true, true, true}, PaletteActionKind::cleared, true, empty},
        {"right wins over left", red, {true, false, true}, PaletteActionKind::stored, true, stored},
        {"no button", red, {}, PaletteActionKind::none, false, red},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        Palette palette;
        palette.slots[7] = c.before;
        palette.slots[8] = red;
        const PaletteAction action = handle_palette_slot(palette, 7, c.pressed, current);
        EXPECT_EQ(action.kind, c.kind);
        EXPECT_EQ(action.write_file, c.write_file);
        EXPECT_TRUE(same(palette.slots[7], c.after));
        EXPECT_TRUE(same(palette.slots[8], red)) << "a neighbour changed";
        // The returned color is compared only when a slot's color is taken up.
        if (c.kind == PaletteActionKind::use_color) {
            EXPECT_EQ(action.color.r, red.r);
            EXPECT_EQ(action.color.g, red.g);
            EXPECT_EQ(action.color.b, red.b);
            EXPECT_EQ(action.color.a, red.a);
        }
    }
}

TEST(StorePaletteClick, SlotOutsideThePaletteDoesNothing) {
    // One below the first slot and one past the last; every button is down, so an accepted index
    // would give an action.
    for (const int slot : {-1, palette_slot_count}) {
        Palette palette;
        const PaletteAction action = handle_palette_slot(palette, slot, {true, true, true}, current);
        EXPECT_EQ(action.kind, PaletteActionKind::none);
        EXPECT_FALSE(action.write_file);
    }
}

}  // namespace
