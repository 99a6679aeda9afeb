/*
 * Checks where `tooltip_box` puts a tooltip for a given control, text width, window size and pixel
 * scale.
 */
#include "app/tooltip.h"

#include <gtest/gtest.h>

namespace {

TEST(TooltipPlacement, BelowAboveAndInsideTheWindow) {
    struct Case {
        const char* what;
        Rect control;
        float text_w, view_w, view_h, pixel_scale;
        float x, y;
    };
    // The box is the text width plus 16, and 22 high. In the first row it is 100 wide and centred
    // on 314 + 42 = 356, so x = 306; a gap of 6 below the control gives y = 82 + 36 + 6 = 124.
    // When it opens above, the same gap applies: 288 - 6 - 22 = 260.
    const Case cases[] = {
        {"centred below", {314, 82, 84, 36}, 84, 520, 330, 1, 306, 124},
        {"kept 6 from the right", {480, 0, 40, 32}, 184, 520, 330, 1, 314, 38},
        {"kept 6 from the left", {0, 0, 20, 20}, 100, 520, 330, 1, 6, 26},
        {"wider than the window stays at 6", {0, 0, 20, 20}, 600, 520, 330, 1, 6, 26},
        // The bottom would reach 330 - 4 + 0.5: it opens above. x 97.5 snaps to 98.
        {"above near the bottom", {14, 288, 283, 10.5f}, 100, 520, 330, 1, 98, 260},
        {"bottom exactly at H - 4 stays below", {14, 288, 283, 10}, 100, 520, 330, 1, 98, 304},
        // Two physical pixels per unit: 100.25 and 100.2 snap to 100.5 and 100.
        {"snapped half up", {100.25f, 10, 20, 20}, 4, 520, 330, 2, 100.5f, 36},
        {"snapped down", {100.2f, 10.2f, 20, 20}, 4, 520, 330, 2, 100, 36},
    };
    for (const Case& c : cases) {
        const Rect box = tooltip_box(c.control, c.text_w, c.view_w, c.view_h, c.pixel_scale);
        EXPECT_FLOAT_EQ(box.x, c.x) << c.what;
        EXPECT_FLOAT_EQ(box.y, c.y) << c.what;
        EXPECT_FLOAT_EQ(box.w, c.text_w + 16) << c.what;
        EXPECT_FLOAT_EQ(box.h, 22) << c.what;
    }
}

}  // namespace
