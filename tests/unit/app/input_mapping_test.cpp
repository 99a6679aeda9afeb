#include "app/input_mapping.h"

#include <gtest/gtest.h>

namespace {

// Each drag mapping puts the knob's centre under the mouse: 2.75 units in
// from either end gives the extreme value, and positions past the ends clamp.
TEST(InputMapping, DragFollowsTheKnobCentre) {
    const float oy = 32;
    EXPECT_FLOAT_EQ(strip_drag_fraction(oy + 14 + 2.75f, oy), 1);
    EXPECT_FLOAT_EQ(strip_drag_fraction(oy + 14 + 116, oy), 0.5f);
    EXPECT_FLOAT_EQ(strip_drag_fraction(oy + 14 + 232 - 2.75f, oy), 0);
    EXPECT_FLOAT_EQ(strip_drag_fraction(-1e6f, oy), 1);
    EXPECT_FLOAT_EQ(strip_drag_fraction(1e6f, oy), 0);

    const Rect track{334, 138, 112, 12};
    EXPECT_FLOAT_EQ(track_drag_fraction(334 + 2.75f, track), 0);
    EXPECT_FLOAT_EQ(track_drag_fraction(390, track), 0.5f);
    EXPECT_FLOAT_EQ(track_drag_fraction(446 - 2.75f, track), 1);
    EXPECT_FLOAT_EQ(track_drag_fraction(-1e6f, track), 0);
    EXPECT_FLOAT_EQ(track_drag_fraction(1e6f, track), 1);

    const float ox = 260;
    EXPECT_FLOAT_EQ(scrollbar_drag_position(ox + 314 + 13, ox), 0);
    EXPECT_FLOAT_EQ(scrollbar_drag_position(ox + 314 + 96, ox), 46);
    EXPECT_FLOAT_EQ(scrollbar_drag_position(ox + 314 + 192 - 13, ox), 92);
    EXPECT_FLOAT_EQ(scrollbar_drag_position(1e6f, ox), 92);
}

TEST(InputMapping, TopOfTheHueStripIsNotZero) {
    EXPECT_FLOAT_EQ(strip_hue(1), 359.9999f);
    EXPECT_FLOAT_EQ(strip_hue(0.5f), 180);
    EXPECT_FLOAT_EQ(wheeled_hue(359.5f, 1), 359.9999f);
    EXPECT_FLOAT_EQ(wheeled_hue(120, 1), 121);
    EXPECT_FLOAT_EQ(wheeled_hue(0.5f, -1), 0);
}

TEST(InputMapping, WheelSteps) {
    EXPECT_EQ(wheel_sign(0.25f), 1);
    EXPECT_EQ(wheel_sign(-3), -1);
    EXPECT_EQ(wheel_sign(0), 0);

    EXPECT_FLOAT_EQ(wheeled_gray(128, 1), 129 / 255.0f);
    EXPECT_FLOAT_EQ(wheeled_gray(255, 1), 1);
    EXPECT_FLOAT_EQ(wheeled_gray(0, -1), 0);

    EXPECT_FLOAT_EQ(wheeled_fraction(0.5f, 0.01f, -1), 0.49f);
    EXPECT_FLOAT_EQ(wheeled_fraction(0.999f, byte_step, 1), 1);
    // A knob drawn past the end of its track comes back into range.
    EXPECT_FLOAT_EQ(wheeled_fraction(1.3f, 0.01f, -1), 1);

    // Rolling away from the user moves towards slot 0, two slots a notch.
    EXPECT_FLOAT_EQ(wheeled_scroll_target(10, 1), 8);
    EXPECT_FLOAT_EQ(wheeled_scroll_target(1, 1), 0);
    EXPECT_FLOAT_EQ(wheeled_scroll_target(0, -1), 2);
    EXPECT_FLOAT_EQ(wheeled_scroll_target(91, -1), 92);
}

}  // namespace
