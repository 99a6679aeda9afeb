/*
 * Tests which part of a window a point falls in: a resize band or corner, the caption that drags
 * the window, or the client area. Each table row goes through expect_regions to hit_test_window
 * with the window's size and the header metrics. Points sit in pairs on both sides of a boundary,
 * so a shift of one pixel shows.
 */
#include <gtest/gtest.h>

#include "desktop/window_hit_test.h"

namespace {

using desktop::HitRegion;

// dx and dy count from the window's top-left corner.
struct Case {
    int32_t dx, dy;
    HitRegion expected;
};

void expect_regions(const Case* begin, const Case* end, int32_t width, int32_t height,
                    const desktop::HeaderMetricsValues& metrics) {
    for (const Case* c = begin; c != end; ++c)
        EXPECT_EQ(desktop::hit_test_window(c->dx, c->dy, width, height, metrics), c->expected)
            << "at (" << c->dx << ", " << c->dy << ") in " << width << " x " << height;
}

TEST(WindowHitTest, RegionBoundariesAtTheReferenceSize) {
    // 8-pixel bands, a 32-pixel header, the control strip from x = 320.
    const Case cases[] = {
        {0, 0, HitRegion::top_left},       {7, 7, HitRegion::top_left},
        {8, 7, HitRegion::top},            {511, 7, HitRegion::top},
        {512, 7, HitRegion::top_right},    {519, 0, HitRegion::top_right},
        {7, 8, HitRegion::left},           {0, 321, HitRegion::left},
        {0, 322, HitRegion::bottom_left},  {7, 329, HitRegion::bottom_left},
        {8, 322, HitRegion::bottom},       {511, 329, HitRegion::bottom},
        {512, 322, HitRegion::bottom_right}, {519, 329, HitRegion::bottom_right},
        {512, 100, HitRegion::right},      {511, 100, HitRegion::client},
        {8, 8, HitRegion::caption},        {319, 8, HitRegion::caption},
        {319, 31, HitRegion::caption},     {320, 8, HitRegion::client},
        {319, 32, HitRegion::client},      {200, 200, HitRegion::client},
        {511, 321, HitRegion::client},
    };
    // The metrics are header height, logical window height and control strip width. Here 330 / 330
    // gives a scale of 1, and the strip starts at 520 - 200 = 320.
    expect_regions(std::begin(cases), std::end(cases), 520, 330, {32, 330, 200});
}

TEST(WindowHitTest, MetricsScaleWithTheWindowPixelsPerLogicalPixel) {
    // A window rectangle twice the shell's logical height: bands of 16,
    // a header of 64 and a strip of 400 pixels.
    const Case cases[] = {
        {15, 100, HitRegion::left},   {16, 100, HitRegion::client},
        {16, 15, HitRegion::top},     {16, 16, HitRegion::caption},
        {16, 63, HitRegion::caption}, {16, 64, HitRegion::client},
        {639, 20, HitRegion::caption}, {640, 20, HitRegion::client},
        {1024, 20, HitRegion::right}, {1023, 643, HitRegion::client},
        {1023, 644, HitRegion::bottom},
    };
    // The scale is 660 / 330 = 2. The strip starts at 1040 - 400 = 640, the right band at 1040 -
    // 16 = 1024 and the bottom band at 660 - 16 = 644. At (1024, 20) the band wins over the strip.
    expect_regions(std::begin(cases), std::end(cases), 1040, 660, {32, 330, 200});
}

TEST(WindowHitTest, MetricsThatAreNotPositiveGiveClient) {
    for (const desktop::HeaderMetricsValues& metrics :
         {desktop::HeaderMetricsValues{0, 330, 200}, desktop::HeaderMetricsValues{32, 0, 200},
          desktop::HeaderMetricsValues{-5, -1, 200}}) {
        // With usable metrics (0, 0) is a corner and (100, 10) is caption, so client here shows
        // that the metrics are rejected before any band is tested.
        EXPECT_EQ(desktop::hit_test_window(0, 0, 520, 330, metrics), HitRegion::client);
        EXPECT_EQ(desktop::hit_test_window(100, 10, 520, 330, metrics), HitRegion::client);
    }
}

TEST(WindowHitTest, LeftBandWinsInAWindowNarrowerThanBothBands) {
    // In a width of 10 the right band would start at 10 - 8 = 2 and overlap the left one. Columns
    // 2 to 7 go to the left, and only 8 and 9 remain for the right.
    const Case cases[] = {
        {5, 0, HitRegion::top_left},   {7, 100, HitRegion::left},
        {8, 100, HitRegion::right},    {9, 329, HitRegion::bottom_right},
        {2, 329, HitRegion::bottom_left},
    };
    expect_regions(std::begin(cases), std::end(cases), 10, 330, {32, 330, 200});
}

}  // namespace
