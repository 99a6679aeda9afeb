/*
 * Checks three small decisions behind the widgets: the caption color over a swatch, the split of a
 * channel's text into number and unit, and whether a control counts as hot.
 */
#include "app/widgets.h"

#include <gtest/gtest.h>

#include "app/panels.h"

namespace {

TEST(SwatchCaption, BlackOverLightWhiteOverDark) {
    struct Case {
        Rgba swatch;
        bool black;
    };
    // Here t is the luma of the swatch blended over a checkerboard of 0.88. Black at alpha 0.52
    // leaves 0.88 x 0.48 = 0.4224, which calls for white. The rows place the switch to black
    // between 0.57 and 0.587.
    const Case cases[] = {
        {{1, 1, 1, 1}, true},
        {{0, 0, 0, 1}, false},
        {{0, 0, 0, 0}, true},     // the checkerboard alone, t = 0.88
        {{0, 0, 0, 0.52f}, false},  // t = 0.4224
        {{0, 0, 0, 0.3f}, true},  // t = 0.616
        {{0, 1, 0, 1}, true},     // t = 0.587
        {{1, 0, 0, 1}, false},    // t = 0.299
        {{0.6f, 0.6f, 0.6f, 1}, true},
        {{0.57f, 0.57f, 0.57f, 1}, false},
    };
    for (const Case& c : cases) {
        const Rgba caption = swatch_caption_color(c.swatch);
        if (c.black) {
            EXPECT_EQ(caption.r, 0);
            EXPECT_FLOAT_EQ(caption.a, 0.7f);
        } else {
            EXPECT_EQ(caption.r, 1);
            EXPECT_FLOAT_EQ(caption.a, 0.8f);
        }
    }
}

TEST(ChannelValue, SplitsPercentAndDegreeUnits) {
    struct Case {
        const char* text;
        bool degree_glyph;
        const char* number;
        const char* unit;
    };
    // One unit is taken off the end at most, so "deg%" keeps "deg" as its number. Without the
    // degree glyph the whole "deg" still goes, and "d" stands in for it.
    const Case cases[] = {
        {"50.00%", true, "50.00", "%"},
        {"120.00deg", true, "120.00", "\u00B0"},
        {"120.00deg", false, "120.00", "d"},
        {"255", true, "255", ""},
        {"%", true, "", "%"},
        {"deg%", true, "deg", "%"},
        {"", true, "", ""},
    };
    for (const Case& c : cases) {
        const ChannelValueParts parts = split_channel_value(c.text, c.degree_glyph);
        EXPECT_EQ(parts.number, c.number) << c.text;
        EXPECT_EQ(parts.unit, c.unit) << c.text;
    }
}

TEST(ControlHot, DragOwnsTheHotState) {
    AppState app;
    app.frame.interactive = true;
    app.frame.mouse_x = 50;
    app.frame.mouse_y = 50;
    const Rect under_mouse{40, 40, 20, 20};
    const Rect elsewhere{200, 200, 20, 20};
    const DragTarget row0{DragKind::channel, 0};
    const DragTarget row1{DragKind::channel, 1};

    EXPECT_TRUE(control_hot(app, row0, under_mouse, 0));
    EXPECT_FALSE(control_hot(app, row0, elsewhere, 0));
    // Within the margin.
    EXPECT_TRUE(control_hot(app, row0, {58, 58, 10, 10}, 8));

    app.interaction.drag = row1;  // another row is being dragged
    EXPECT_FALSE(control_hot(app, row0, under_mouse, 0));
    // During a drag the target decides, not the mouse: the dragged row stays hot with the mouse
    // far away.
    EXPECT_TRUE(control_hot(app, row1, elsewhere, 0));

    // The drag is cleared first, so that the `interactive` flag alone explains the result.
    app.interaction.drag = {};
    app.frame.interactive = false;
    EXPECT_FALSE(control_hot(app, row0, under_mouse, 0));
}

}  // namespace
