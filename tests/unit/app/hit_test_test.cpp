/*
 * Checks which control a mouse position belongs to, for presses and for the wheel, and how far one
 * wheel step moves a channel. The first two tests describe points relative to the content block;
 * scene_at turns them into a PointerScene, which press_target or wheel_target then resolves.
 * Presses and the wheel use different margins around the same controls, so a single point can have
 * two different answers.
 */
#include "app/hit_test.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The content block at (ox, oy) with the channel tracks where the frame puts them.
PointerScene scene_at(float x, float y, int rows = 4, float ox = 0, float oy = 32) {
    PointerScene s;
    s.mouse_x = ox + x;
    s.mouse_y = oy + y;
    s.origin_x = ox;
    s.origin_y = oy;
    for (int i = 0; i < 4; ++i) {
        // Bare tracks reach from x 334 to 446; row 0 covers y 113 to 125 and row 1 covers 138 to
        // 150. The gaps of 13 are narrow enough for grown rows to overlap.
        s.channel_tracks[i] = {ox + 334, oy + 113 + 25.0f * static_cast<float>(i), 112, 12};
        // Every track has a rectangle, even in rows without a channel, so hit testing must consult
        // this flag and not the rectangle alone.
        s.channel_rows[i] = i < rows;
    }
    return s;
}

struct PressCase {
    const char* where;
    float x, y;  // relative to the content block
    int rows;
    DragTarget expected;
};

TEST(HitTest, PressTargetsInOrderWithTheirMargins) {
    const DragTarget none{};
    const DragTarget area{DragKind::area};
    const DragTarget first{DragKind::first_strip};
    const DragTarget alpha{DragKind::alpha_strip};
    const DragTarget scrollbar{DragKind::scrollbar};
    const auto channel = [](int i) { return DragTarget{DragKind::channel, i}; };
    // Grown rectangles include their left and top edges but not the right and bottom ones. With a
    // margin of 8, a track takes x from 326 up to but not including 454. Row 0 then ends at 125 +
    // 8 = 133 and row 1 begins at 138 - 8 = 130: y 131 lies in both and goes to the earlier row, y
    // 133 to row 1 alone.
    const PressCase cases[] = {
        {"area corner", 14, 14, 4, area},
        {"area right edge is open", 246, 100, 4, none},
        {"first strip margin", 249, 6, 4, first},
        {"between the strips: first wins", 280, 100, 4, first},
        {"first strip's grown edge is open", 283, 100, 4, alpha},
        {"alpha strip margin", 309.9f, 253.9f, 4, alpha},
        {"alpha strip beyond margin", 310, 100, 4, none},
        {"scrollbar margin above", 400, 236, 4, scrollbar},
        {"scrollbar margin below", 400, 248.9f, 4, scrollbar},
        {"below scrollbar", 400, 249, 4, none},
        {"track 0", 390, 119, 4, channel(0)},
        {"rows 0 and 1 overlap: first row wins", 390, 131, 4, channel(0)},
        {"track 1 below the overlap", 390, 133, 4, channel(1)},
        {"track 3 left margin", 326, 194, 4, channel(3)},
        {"track 3 right margin is open", 454, 194, 4, none},
        {"row without a channel", 390, 175, 2, none},
        {"last row with a channel", 390, 144, 2, channel(1)},
        {"swatch", 350, 30, 4, none},
        {"palette strip is not draggable", 400, 225, 4, none},
        {"value field", 100, 268, 4, none},
    };
    for (const PressCase& c : cases) {
        EXPECT_EQ(press_target(scene_at(c.x, c.y, c.rows)), c.expected) << c.where;
        // The same point of a block centred in a wider window.
        EXPECT_EQ(press_target(scene_at(c.x, c.y, c.rows, 260, 197)), c.expected)
            << c.where << " (moved block)";
    }
    PointerScene out = scene_at(0, 0);
    // A mouse far away from the whole block must hit nothing.
    out.mouse_x = out.mouse_y = -1000000.0f;
    EXPECT_EQ(press_target(out), none);
}

struct WheelCase {
    const char* where;
    float x, y;
    int rows;
    WheelTarget expected;
};

TEST(HitTest, WheelTargetsUseTheirOwnMargins) {
    const WheelTarget none{};
    const WheelTarget first{WheelKind::first_strip};
    const WheelTarget alpha{WheelKind::alpha_strip};
    const WheelTarget palette{WheelKind::palette};
    const auto channel = [](int i) { return WheelTarget{WheelKind::channel, i}; };
    // At x 250 the wheel finds nothing, though a press already takes the first strip at 249. The
    // scrollbar has no wheel target of its own and counts as the palette. The point (446, 175) is
    // the bottom right corner of bare track 2, 334 + 112 and 163 + 12.
    const WheelCase cases[] = {
        {"the color area ignores the wheel", 100, 100, 4, none},
        {"first strip margin", 253, 100, 4, first},
        {"beyond the strip's wheel margin", 250, 100, 4, none},
        {"a press there would take the first strip", 280, 100, 4, alpha},
        {"palette strip", 400, 225, 4, palette},
        {"palette strip margin", 311, 212, 4, palette},
        {"above the palette margin", 400, 211.9f, 4, none},
        {"scrollbar margin", 400, 248.9f, 4, palette},
        {"channel row 2", 446, 175, 4, channel(2)},
        {"row without a channel", 446, 175, 2, none},
    };
    for (const WheelCase& c : cases) {
        EXPECT_EQ(wheel_target(scene_at(c.x, c.y, c.rows)), c.expected) << c.where;
    }
}

TEST(HitTest, WheelStepPerChannel) {
    struct Case {
        ColorFormat format;
        const char* label;
        float step;
    };
    // Steps are fractions of a channel's range: one byte level for RGB, gray and alpha, one degree
    // for hue, a hundredth otherwise. Format and label both matter, as HSLA mixes all three.
    const Case cases[] = {
        {ColorFormat::RGBA, "R", 1 / 255.0f},  {ColorFormat::HEX, "B", 1 / 255.0f},
        {ColorFormat::GRAY, "G", 1 / 255.0f},  {ColorFormat::RGBA, "A", 1 / 255.0f},
        {ColorFormat::HSLA, "A", 1 / 255.0f},  {ColorFormat::HSLA, "H", 1 / 360.0f},
        {ColorFormat::HSLA, "S", 0.01f},       {ColorFormat::HSB, "H", 1 / 360.0f},
        {ColorFormat::OKLCH, "H", 1 / 360.0f}, {ColorFormat::OKLCH, "L", 0.01f},
        {ColorFormat::CMYK, "K", 0.01f},       {ColorFormat::XYZ, "X", 0.01f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(channel_wheel_step(c.format, c.label), c.step)
            << static_cast<int>(c.format) << " " << c.label;
    }
}

}  // namespace
