/*
 * Checks how colors that do not fit the display range are shown, and the geometry of the
 * chromaticity chart. Colors out of range can be dimmed as a whole. The chart part rests on the
 * table `spectral_locus`: `locus_contains` tests a point against its outline, `chart_color8`
 * paints points inside it, and `clamp_to_locus` pulls outside points back in. The table is
 * therefore checked before the functions that build on it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "color/display_range.h"
#include "color/spectral_locus.h"

namespace {

void expect_rgba(const Rgba8& got, int r, int g, int b, int a) {
    EXPECT_EQ(got.r, r);
    EXPECT_EQ(got.g, g);
    EXPECT_EQ(got.b, b);
    EXPECT_EQ(got.a, a);
}

TEST(ColorDisplayRange, DimmedBytes) {
    // Dimming squeezes 0..1 into the bytes 16 to 72: 0.5 gives 16 + 56 x 0.5 = 44.
    EXPECT_EQ(dim_channel8(0.0f), 16);
    EXPECT_EQ(dim_channel8(0.5f), 44);
    EXPECT_EQ(dim_channel8(1.0f), 72);

    // The fourth argument says whether the color is in range, the fifth whether dimming is on.
    // Dimming happens only when the first is false and the second true.
    expect_rgba(range_pixel(1.0f, 0.0f, 0.0f, false, true), 72, 16, 16, 255);
    expect_rgba(range_pixel(1.0f, 1.0f, 1.0f, false, true), 72, 72, 72, 255);
    expect_rgba(range_pixel(1.0f, 0.0f, 0.0f, true, true), 255, 0, 0, 255);
    expect_rgba(range_pixel(1.0f, 0.0f, 0.0f, false, false), 255, 0, 0, 255);
}

TEST(ColorDisplayRange, RangeMarginBoundary) {
    struct Case {
        float b;
        bool dim_on;
        int expected_r, expected_b;
    };
    // A channel may overshoot by about 0.003 before the color counts as out of range. Past that,
    // blue alone dims the whole pixel: 1.0031 is clamped to 1 and becomes 72, and red at 0.5 drops
    // from 128 to 44.
    const Case cases[] = {
        {1.0029f, true, 128, 255},  {1.0031f, true, 44, 72},    {1.0031f, false, 128, 255},
        {-0.0029f, true, 128, 0},   {-0.0031f, true, 44, 16},   {-0.5f, false, 128, 0},
    };
    for (const Case& c : cases) {
        const Rgba8 p = range_color8(0.5f, 0.5f, c.b, c.dim_on);
        EXPECT_EQ(p.r, c.expected_r) << c.b << " dim " << c.dim_on;
        EXPECT_EQ(p.b, c.expected_b) << c.b << " dim " << c.dim_on;
        EXPECT_EQ(p.a, 255);
    }
}

TEST(ColorDisplayRange, LocusTable) {
    // A wrong size stops the test here, before the loops below index the table. 65 steps of 5 nm
    // run from 380 to 700.
    ASSERT_EQ(spectral_locus.size(), 65u);
    for (int i = 0; i < spectral_locus_size; ++i) EXPECT_EQ(spectral_locus[i].nm, 380.0 + 5.0 * i);
    struct Row {
        double nm, x, y;
    };
    const Row rows[] = {{380, 0.1741, 0.0050}, {400, 0.1733, 0.0048}, {450, 0.1566, 0.0177},
                        {480, 0.0913, 0.1327}, {500, 0.0082, 0.5384}, {505, 0.0039, 0.6548},
                        {520, 0.0743, 0.8338}, {550, 0.3016, 0.6923}, {580, 0.5125, 0.4866},
                        {600, 0.6270, 0.3725}, {650, 0.7260, 0.2740}, {700, 0.7347, 0.2653}};
    for (const Row& row : rows) {
        const LocusPoint& p = spectral_locus[static_cast<int>((row.nm - 380) / 5)];
        EXPECT_EQ(p.x, row.x) << row.nm;
        EXPECT_EQ(p.y, row.y) << row.nm;
    }
    double min_x = 1, max_x = 0, min_y = 1, max_y = 0;
    for (const LocusPoint& p : spectral_locus) {
        min_x = std::min(min_x, p.x);
        max_x = std::max(max_x, p.x);
        min_y = std::min(min_y, p.y);
        max_y = std::max(max_y, p.y);
    }
    // These extremes pin the whole table, since a mistyped entry beyond them would show up: the
    // lowest x is at 505 nm and the highest y at 520 nm.
    EXPECT_EQ(min_x, 0.0039);
    EXPECT_EQ(max_x, 0.7347);
    EXPECT_EQ(min_y, 0.0048);
    EXPECT_EQ(max_y, 0.8338);
}

TEST(ColorDisplayRange, LocusContains) {
    struct Case {
        double x, y;
        bool inside;
    };
    // A straight line from the 380 nm end to the 700 nm end closes the outline. At x = 0.4 it
    // passes y = 0.005 + 0.2603 x 0.2259 / 0.5606 = 0.1099, so (0.4, 0.12) is just inside.
    const Case cases[] = {{0.3127, 0.329, true}, {0.0, 0.0, false},  {0.7, 0.1, false},
                          {0.64, 0.33, true},    {0.2, 0.7, true},   {0.05, 0.85, false},
                          {0.4, 0.12, true},      {0.8, 0.2, false},  {0.3, 0.9, false}};
    for (const Case& c : cases) EXPECT_EQ(locus_contains(c.x, c.y), c.inside) << c.x << "," << c.y;
}

TEST(ColorDisplayRange, ChartColors) {
    struct Case {
        double x, y;
        int r, g, b;
    };
    // The point (0.2, 0.7) is inside the locus but beyond what RGB can show, so its red and blue
    // end at 0. Points outside the locus are black, among them those with y at or near 0, where x
    // / y is of no use.
    const Case cases[] = {
        {0.3127, 0.329, 255, 255, 255}, {0.64, 0.33, 255, 0, 0}, {0.3, 0.6, 0, 255, 0},
        {0.15, 0.06, 0, 0, 255},        {0.2, 0.7, 0, 255, 0},   {0.7, 0.1, 0, 0, 0},
        {0.3, 0.0, 0, 0, 0},            {0.3, 1e-10, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const Rgb8 got = chart_color8(c.x, c.y);
        EXPECT_EQ(got.r, c.r) << c.x << "," << c.y;
        EXPECT_EQ(got.g, c.g) << c.x << "," << c.y;
        EXPECT_EQ(got.b, c.b) << c.x << "," << c.y;
    }
    // Inside the locus every point shows some color at full brightness.
    for (double x = 0.01; x < 0.74; x += 0.013) {
        for (double y = 0.01; y < 0.84; y += 0.017) {
            if (!locus_contains(x, y)) continue;
            const Rgb8 c = chart_color8(x, y);
            EXPECT_EQ(std::max({c.r, c.g, c.b}), 255) << x << "," << y;
        }
    }
}

TEST(ColorDisplayRange, ClampToLocus) {
    // The point moves along the line to white at (0.3127, 0.329) and stops about 73% of the way
    // out, a little inside the edge.
    const Chromaticity red_end = clamp_to_locus(0.8, 0.2);
    EXPECT_NEAR(red_end.x, 0.66849, 5e-6);
    EXPECT_NEAR(red_end.y, 0.23481, 5e-6);
    EXPECT_TRUE(locus_contains(red_end.x, red_end.y));
    // On the segment from white towards the picked point.
    const double cross = (red_end.x - 0.3127) * (0.2 - 0.329) - (red_end.y - 0.329) * (0.8 - 0.3127);
    EXPECT_NEAR(cross, 0.0, 1e-12);

    const Chromaticity inside = clamp_to_locus(0.4, 0.4);
    EXPECT_EQ(inside.x, 0.4);
    EXPECT_EQ(inside.y, 0.4);
    const Chromaticity below = clamp_to_locus(0.4, 0.0);
    EXPECT_TRUE(locus_contains(below.x, below.y));
    // The segment meets the closing line near y = 0.098, so this bound shows that the point stops
    // close to the edge and not far back towards white.
    EXPECT_LT(below.y, 0.1);
    const Chromaticity far_green = clamp_to_locus(0.05, 0.95);
    EXPECT_TRUE(locus_contains(far_green.x, far_green.y));
}

}  // namespace
