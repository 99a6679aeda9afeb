/*
 * Checks that dragging in the color area writes the right components for each format. Each test
 * builds a color record, passes a mouse position to drag_area_to and reads the changed record.
 * Positions start as fractions of the area with y downwards, while the record's vertical
 * quantities and area_y grow upwards, so expectations use 1 - fy. Beside the color, the tests look
 * at what a drag must hold (hue, Y and K, lightness, luma, luminance) and, for several plane
 * formats, at the marker in area_x and area_y. The chart formats instead go through chart_point,
 * which turns chart coordinates into a mouse position.
 */
#include "app/area_drag.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/area_layout.h"
#include "color/color_state.h"
#include "color/display_range.h"

namespace {

// Off the origin and with x different from y, so a drag that forgot to subtract the corner, or
// swapped its coordinates, would miss the expected fractions.
constexpr AreaPoint corner{100, 50};

struct Corner {
    const char* name;
    float fx, fy;  // fractions of the area, y downwards
};

// The fractions 0 and 1 survive the trip through mouse coordinates unrounded, which is why the
// corner tests can compare many fields with EXPECT_EQ.
constexpr Corner corners[] = {
    {"top left", 0, 0}, {"top right", 1, 0}, {"bottom left", 0, 1}, {"bottom right", 1, 1}};

// A fixed starting color with some of everything: chromatic, not too dark.
ColorState start_color() {
    ColorState c = ColorState::default_record();
    // Gives hue 60 * (0.4 - 0.2) / 0.5 = 24, K = 1 - 0.7 = 0.3 and Y = (0.7 - 0.2) / 0.7, about
    // 0.71. None of these is 0 or 1, so a component that should be held cannot be confused with
    // one that was reset.
    c.set_rgb(0.7f, 0.4f, 0.2f);
    return c;
}

// The state comes in by value: the caller's copy stays as it was, and without an argument each
// call starts again from start_color(). Drags therefore never build on one another here.
ColorState dragged(ColorFormat format, float fx, float fy, ColorState c = start_color()) {
    drag_area_to(c, format, corner, corner.x + area_size * fx, corner.y + area_size * fy);
    return c;
}

bool same_rgb8(const Rgb8& a, const Rgb8& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

TEST(AreaDrag, HsvSquareSetsSaturationAndValueAndKeepsTheHue) {
    // All three formats share the one square, so they must give the same result.
    for (const ColorFormat format : {ColorFormat::RGBA, ColorFormat::HEX, ColorFormat::HSB}) {
        for (const Corner& k : corners) {
            SCOPED_TRACE(k.name);
            const ColorState before = start_color();
            const ColorState c = dragged(format, k.fx, k.fy);
            EXPECT_EQ(c.hsv_s, k.fx);
            EXPECT_EQ(c.hsv_v, 1 - k.fy);
            EXPECT_EQ(c.hsv_h, before.hsv_h);
        }
    }
    // Top left is saturation 0 at value 1, hence white; bottom right is value 0, hence black
    // although saturation is 1.
    EXPECT_TRUE(same_rgb8(dragged(ColorFormat::RGBA, 0, 0).current_rgb8(), {255, 255, 255}));
    EXPECT_TRUE(same_rgb8(dragged(ColorFormat::RGBA, 1, 1).current_rgb8(), {0, 0, 0}));
}

TEST(AreaDrag, HslSquareRemembersTheSaturationOfGrays) {
    // The top edge is white and the bottom black whatever the saturation;
    // the saturation dragged to stays for the marker.
    const ColorState white = dragged(ColorFormat::HSL, 0.7f, 0);
    EXPECT_TRUE(same_rgb8(white.current_rgb8(), {255, 255, 255}));
    EXPECT_FLOAT_EQ(white.kept_hsl_saturation, 0.7f);
    const ColorState black = dragged(ColorFormat::HSLA, 0.3f, 1);
    EXPECT_TRUE(same_rgb8(black.current_rgb8(), {0, 0, 0}));
    EXPECT_FLOAT_EQ(black.kept_hsl_saturation, 0.3f);
    // The middle of the right edge is the hue's pure color.
    const ColorState pure = dragged(ColorFormat::HSL, 1, 0.5f);
    // HSL with saturation 1 and lightness 0.5 is the same color as HSV with saturation and value
    // 1, so the expected bytes come from the HSV conversion.
    const Rgb8 expected = to_rgb8(hsv_to_rgb(start_color().hsv_h, 1, 1));
    EXPECT_TRUE(same_rgb8(pure.current_rgb8(), expected));
}

TEST(AreaDrag, GrayRampFollowsTheMouseAcross) {
    // The heights differ on purpose: only x may count. Halfway across, 0.5 * 255 = 127.5 rounds up
    // to 128.
    EXPECT_TRUE(same_rgb8(dragged(ColorFormat::GRAY, 0, 0.3f).current_rgb8(), {0, 0, 0}));
    EXPECT_TRUE(same_rgb8(dragged(ColorFormat::GRAY, 1, 0.9f).current_rgb8(), {255, 255, 255}));
    EXPECT_TRUE(same_rgb8(dragged(ColorFormat::GRAY, 0.5f, 0).current_rgb8(), {128, 128, 128}));
}

TEST(AreaDrag, CmykCornersSetCyanAndMagentaExactlyAndHoldYellowAndKey) {
    const ColorState before = start_color();
    for (const Corner& k : corners) {
        SCOPED_TRACE(k.name);
        const ColorState c = dragged(ColorFormat::CMYK, k.fx, k.fy);
        EXPECT_EQ(c.cmyk_c, k.fx);
        EXPECT_EQ(c.cmyk_m, 1 - k.fy);
        // Y and K have to be kept as stored, not derived again from the new RGB. At the top right,
        // C and M are 1, Y about 0.71 and K 0.3, which shows as (0, 0, 0.2); converting that back
        // would give K 0.8 and Y 0.
        EXPECT_EQ(c.cmyk_y, before.cmyk_y);
        EXPECT_EQ(c.cmyk_k, before.cmyk_k);
        EXPECT_EQ(c.area_x, k.fx);
        EXPECT_EQ(c.area_y, 1 - k.fy);
        EXPECT_TRUE(c.area_moved);
    }
}

TEST(AreaDrag, CmykMarkerFollowsTheMouseWhereTheColorCannotChange) {
    ColorState black = start_color();
    black.set_rgb(0, 0, 0);  // K = 1: every point of the plane is black
    const ColorState c = dragged(ColorFormat::CMYK, 0.25f, 0.75f, black);
    EXPECT_TRUE(same_rgb8(c.current_rgb8(), {0, 0, 0}));
    EXPECT_EQ(c.area_x, 0.25f);
    EXPECT_EQ(c.area_y, 0.25f);
    // Cyan is stored even though black hides it. Deriving it from the resulting RGB would lose the
    // position.
    EXPECT_EQ(c.cmyk_c, 0.25f);
    EXPECT_EQ(c.cmyk_k, 1.0f);
}

// Whiteness grows to the right and blackness downwards, so three corners are the pure hue, white
// and black.
TEST(AreaDrag, HwbCorners) {
    const float hue = start_color().hsv_h;
    EXPECT_TRUE(same_rgb8(dragged(ColorFormat::HWB, 0, 0).current_rgb8(),
                          to_rgb8(hsv_to_rgb(hue, 1, 1))));
    EXPECT_TRUE(same_rgb8(dragged(ColorFormat::HWB, 1, 0).current_rgb8(), {255, 255, 255}));
    EXPECT_TRUE(same_rgb8(dragged(ColorFormat::HWB, 0, 1).current_rgb8(), {0, 0, 0}));
    // Whiteness and blackness both 1: the gray halfway.
    const ColorState c = dragged(ColorFormat::HWB, 1, 1);
    // Whiteness and blackness sum to 2 here and are scaled to sum 1: the gray is 1 / (1 + 1) =
    // 0.5, or 128.
    EXPECT_TRUE(same_rgb8(c.current_rgb8(), {128, 128, 128}));
    // The marker stays in the corner that was dragged to, although every point with equal
    // whiteness and blackness summing to 1 or more shows this same gray.
    EXPECT_EQ(c.area_x, 1.0f);
    EXPECT_EQ(c.area_y, 0.0f);
    EXPECT_TRUE(c.area_moved);
}

TEST(AreaDrag, OklchHoldsLightnessAndWritesChromaAndHue) {
    const float l = start_color().oklch_l;
    for (const Corner& k : corners) {
        SCOPED_TRACE(k.name);
        const ColorState c = dragged(ColorFormat::OKLCH, k.fx, k.fy);
        EXPECT_EQ(c.oklch_l, l);
        EXPECT_FLOAT_EQ(c.oklch_c, oklch_chroma_span * k.fx);
        // Hue falls from 360 at the top to 0 at the bottom. The top edge must stay 360: wrapped to
        // 0, it would send the marker to the opposite edge.
        EXPECT_FLOAT_EQ(c.oklch_h, 360 * (1 - k.fy));
        EXPECT_FLOAT_EQ(c.area_x, k.fx);
        EXPECT_FLOAT_EQ(c.area_y, 1 - k.fy);
    }
    // No chroma: a gray of the held lightness.
    const Rgb8 gray = dragged(ColorFormat::OKLCH, 0, 0.4f).current_rgb8();
    // The height of 0.4 selects hue 216, which must have no effect at chroma 0.
    EXPECT_EQ(gray.r, gray.g);
    EXPECT_EQ(gray.g, gray.b);
}

// U and Pb run from their minimum at the left to their maximum at the right; V and Pr have their
// maximum at the top. The two formats share the cases and differ in their spans and in the fields
// read back.
TEST(AreaDrag, YuvAndYpbprCornersReachTheEndsOfTheirSpans) {
    struct Case {
        ColorFormat format;
        float fx, fy;
        float u, v;  // U, V or Pb, Pr
    };
    const Case cases[] = {
        {ColorFormat::YUV, 0, 0, -yuv_u_max, yuv_v_max},
        {ColorFormat::YUV, 1, 1, yuv_u_max, -yuv_v_max},
        {ColorFormat::YUV, 0.5f, 0.5f, 0, 0},
        {ColorFormat::YPBPR, 0, 0, -0.5f, 0.5f},
        {ColorFormat::YPBPR, 1, 1, 0.5f, -0.5f},
    };
    const ColorState before = start_color();
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(k.format) << " " << k.fx << "," << k.fy);
        const ColorState c = dragged(k.format, k.fx, k.fy);
        const bool yuv = k.format == ColorFormat::YUV;
        EXPECT_NEAR(yuv ? c.yuv_u : c.ypbpr_pb, k.u, 1e-6);
        EXPECT_NEAR(yuv ? c.yuv_v : c.ypbpr_pr, k.v, 1e-6);
        EXPECT_EQ(yuv ? c.yuv_y : c.ypbpr_y, yuv ? before.yuv_y : before.ypbpr_y);
        EXPECT_EQ(c.area_x, k.fx);
        EXPECT_EQ(c.area_y, 1 - k.fy);
    }
    // The centre is the gray of the held luma.
    const Rgb8 gray = dragged(ColorFormat::YPBPR, 0.5f, 0.5f).current_rgb8();
    EXPECT_EQ(gray.r, gray.g);
    EXPECT_EQ(gray.g, gray.b);
}

TEST(AreaDrag, MunsellHueComesFromTheAngleAloneAlsoOutsideTheRing) {
    struct Case {
        float fx, fy;
        float hue;
    };
    // Hue has 100 steps per turn, clockwise from straight up: 45 degrees is 100 * 45 / 360 = 12.5.
    // Straight up must come out as 0 and not as 100, the same direction, because EXPECT_NEAR knows
    // no wrap-around.
    const Case cases[] = {
        {0.5f, 0, 0},        // straight up
        {1, 0, 12.5f},       // top-right corner, 45 degrees
        {1, 0.5f, 25},       // right
        {1, 1, 37.5f},       // bottom-right corner
        {0, 1, 62.5f},       // bottom-left corner
        {0, 0.5f, 75},       // left
        {0.5f, 0.45f, 0},    // next to the centre, above it
    };
    const ColorState before = start_color();
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.fx << "," << k.fy);
        const ColorState c = dragged(ColorFormat::MUNSELL, k.fx, k.fy);
        EXPECT_NEAR(c.munsell_hue, k.hue, 1e-4);
        // The distance from the centre differs from case to case, yet chroma must not follow it.
        EXPECT_EQ(c.munsell_value, before.munsell_value);
        EXPECT_EQ(c.munsell_chroma, before.munsell_chroma);
    }
}

TEST(AreaDrag, LabChartPullsPicksOutsideTheLocusBackInside) {
    const Rect plot = chart_plot(corner);
    // The plot's corners all lie outside the spectral locus.
    const AreaPoint picks[] = {{plot.x, plot.y},
                               {plot.x + plot.w, plot.y},
                               {plot.x, plot.y + plot.h},
                               {plot.x + plot.w, plot.y + plot.h},
                               {plot.x + plot.w + 40, plot.y + plot.h / 2}};
    for (const AreaPoint& p : picks) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        ColorState c = start_color();
        drag_area_to(c, ColorFormat::LAB, corner, p.x, p.y);
        // The stored point itself must pass locus_contains, so a pick pulled onto the boundary may
        // not end up just outside through rounding.
        EXPECT_TRUE(locus_contains(c.chart_x, c.chart_y)) << c.chart_x << "," << c.chart_y;
        // The color is looked up at the stored point, not at the mouse, so marker and color agree
        // after the pull.
        const Rgb8 shown = chart_color8(c.chart_x, c.chart_y);
        EXPECT_TRUE(same_rgb8(c.current_rgb8(), shown));
    }
    // Inside the locus the pick is taken as it is.
    const AreaPoint white = chart_point(corner, chart_white.x, chart_white.y);
    ColorState c = start_color();
    drag_area_to(c, ColorFormat::LAB, corner, white.x, white.y);
    EXPECT_NEAR(c.chart_x, chart_white.x, 0.003);
    EXPECT_NEAR(c.chart_y, chart_white.y, 0.003);
    EXPECT_TRUE(same_rgb8(c.current_rgb8(), {255, 255, 255}));
}

// These charts choose only the chromaticity; the luminance the color had before the drag has to
// carry over.
TEST(AreaDrag, XyzAndXyyChartKeepTheLuminance) {
    for (const ColorFormat format : {ColorFormat::XYZ, ColorFormat::XYY}) {
        ColorState c = ColorState::default_record();
        c.set_rgb(0.5f, 0.5f, 0.5f);
        // Read before the drag, which rewrites the XYZ and xyY fields.
        const double lum = c.xyz_y;
        const AreaPoint target = chart_point(corner, 0.3, 0.4);
        drag_area_to(c, format, corner, target.x, target.y);
        EXPECT_NEAR(c.xyz_y, lum, 1e-12);
        EXPECT_NEAR(c.xyy_lum, lum, 1e-12);
        EXPECT_NEAR(c.chart_x, 0.3, 0.003);
        EXPECT_NEAR(c.chart_y, 0.4, 0.003);
        EXPECT_EQ(c.xyy_x, c.chart_x);
        // X = Y * x / y, so near (0.3, 0.4) X is about 0.75 of the luminance. Using the stored
        // chart coordinates instead of 0.3 and 0.4 keeps the position's rounding out, hence the
        // tight 1e-12.
        EXPECT_NEAR(c.xyz_x, lum * c.chart_x / c.chart_y, 1e-12);
        // The color itself has moved towards green but kept about its luminance.
        const Rgb rgb = c.current_rgb();
        EXPECT_GT(rgb.g, rgb.b);
        // Converts the RGB back to XYZ, so the luminance is also checked on the resulting color
        // and not just on the stored fields.
        EXPECT_NEAR(rgb_to_xyz(rgb.r, rgb.g, rgb.b).y, lum, 0.02);
    }
}

TEST(AreaDrag, FarOutsideTheAreaClampsToItsEdges) {
    ColorState c = start_color();
    // Far left clamps to fraction 0, so C is 0; far below clamps to 1, so M is 1 - 1 = 0.
    drag_area_to(c, ColorFormat::CMYK, corner, -5000, 1e6f);
    EXPECT_EQ(c.cmyk_c, 0.0f);
    EXPECT_EQ(c.cmyk_m, 0.0f);
    // Continues from the same record in another format; far right and far above give saturation
    // and value 1.
    drag_area_to(c, ColorFormat::HSB, corner, 1e6f, -1e6f);
    EXPECT_EQ(c.hsv_s, 1.0f);
    EXPECT_EQ(c.hsv_v, 1.0f);
}

}  // namespace
