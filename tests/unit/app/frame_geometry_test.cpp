/*
 * Checks how compute_frame_geometry fits the content block into a window: the scale, the view size
 * in scaled units, and a centred origin snapped to physical pixels.
 */
#include "app/frame_geometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct GeometryCase {
    float w, h, display_scale;
    float ui_scale, view_w, view_h, origin_x, origin_y;
};

TEST(FrameGeometry, ScaleAndOriginAcrossWindowShapes) {
    // The smaller of w / 520 and h / 330 sets the scale, and spare room is halved: 660 high at
    // scale 1 gives 32 + (660 - 330) / 2 = 197. In the 10 x 10 case y would be 32 + (200 - 330) /
    // 2 = -33, but a physical pixel is 1 / 0.05 = 20 units, so it snaps to -40.
    const GeometryCase cases[] = {
        {520, 330, 1, 1, 520, 330, 0, 32},
        {1040, 330, 1, 1, 1040, 330, 260, 32},
        {520, 660, 1, 1, 520, 660, 0, 197},
        {1040, 660, 1, 2, 520, 330, 0, 32},
        // At display scale 1.5 the origin stays on whole physical pixels.
        {520, 330, 1.5f, 1, 520, 330, 0, 32},
        // The floor: not 10 / 520, and the block is larger than the window.
        {10, 10, 1, 0.05f, 200, 200, -160, -40},
    };
    for (const GeometryCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " @" << c.display_scale);
        FrameGeometry g = compute_frame_geometry(c.w, c.h, c.display_scale);
        EXPECT_FLOAT_EQ(g.ui_scale, c.ui_scale);
        EXPECT_FLOAT_EQ(g.pixel_scale, c.ui_scale * c.display_scale);
        EXPECT_FLOAT_EQ(g.view_w, c.view_w);
        EXPECT_FLOAT_EQ(g.view_h, c.view_h);
        EXPECT_FLOAT_EQ(g.origin_x, c.origin_x);
        EXPECT_FLOAT_EQ(g.origin_y, c.origin_y);
    }
}

TEST(FrameGeometry, DegenerateWindowSizesUseTheFloor) {
    // NAN compares false with everything, so the floor must also catch a width that is not "less
    // than" it.
    for (float w : {0.0f, -5.0f, NAN}) {
        FrameGeometry g = compute_frame_geometry(w, 330, 1);
        EXPECT_FLOAT_EQ(g.ui_scale, 0.05f) << w;
    }
}

TEST(FrameGeometry, OriginSnapsToPhysicalPixels) {
    // 533 x 331 at display scale 1.5: origins must be whole physical pixels.
    FrameGeometry g = compute_frame_geometry(533, 331, 1.5f);
    float px = g.origin_x * g.pixel_scale;
    float py = g.origin_y * g.pixel_scale;
    EXPECT_NEAR(px, std::round(px), 1e-3);
    EXPECT_NEAR(py, std::round(py), 1e-3);
}

}  // namespace
