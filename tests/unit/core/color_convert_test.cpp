/*
 * Checks the color conversions against known values, at their edge cases and by round trips, and
 * then the text forms of numbers. The forward functions start from RGB components in 0..1, and the
 * inverse ones lead back to `Rgb`. Many cases sit where a formula would divide by zero, tie, wrap
 * or change branch, because a mean over ordinary colors would not show a mistake there. The random
 * round trips at the end of the color tests tie the forward and inverse functions together.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "color/convert.h"
#include "color/number_text.h"

namespace {

TEST(ColorConvert, ToByteRoundsHalfAwayAndClamps) {
    struct Case {
        float x;
        int expected;
    };
    // The scale is 255, so 0.5 becomes 127.5 and rounds up to 128, while 0.998 becomes 254.49 and
    // stays at 254. NaN maps to 0, whereas infinity clamps to 255.
    const Case cases[] = {
        {0.5f / 255.0f, 1}, {0.998f, 254}, {0.0f, 0},    {1.0f, 255},  {-0.3f, 0},
        {1.7f, 255},        {0.5f, 128},   {NAN, 0},     {INFINITY, 255}, {0.49f / 255.0f, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(to_byte(c.x), c.expected) << c.x;
}

TEST(ColorConvert, HsvKnownColors) {
    // Hue 205 lies in the sector from 180 to 240, where blue is largest and red smallest. Blue is
    // the value 0.95, red is 0.95 x (1 - 0.85) = 0.1425, and green falls with the hue: 0.95 x (1 -
    // 0.85 x 25/60) = 0.61354.
    const Rgb rgb = hsv_to_rgb(205.0f, 0.85f, 0.95f);
    EXPECT_NEAR(rgb.r, 0.1425f, 1e-6f);
    EXPECT_NEAR(rgb.g, 0.61354f, 1e-5f);
    EXPECT_FLOAT_EQ(rgb.b, 0.95f);
    const Rgb8 bytes = to_rgb8(rgb);
    EXPECT_EQ(bytes.r, 36);
    EXPECT_EQ(bytes.g, 156);
    EXPECT_EQ(bytes.b, 242);

    struct Hue {
        Rgb color;
        float hue;
    };
    // The last row has a negative quotient: (0 - 0.5) / 1 = -0.5 wraps to 5.5, and times 60 that
    // is 330. Gray has no hue and reports 0.
    const Hue hues[] = {{{0.4f, 0.4f, 0.4f}, 0.0f}, {{1, 0, 0}, 0.0f},   {{1, 1, 0}, 60.0f},
                        {{0, 1, 1}, 180.0f},       {{1, 0, 1}, 300.0f}, {{0, 0, 1}, 240.0f},
                        {{1, 0, 0.5f}, 330.0f}};
    for (const Hue& h : hues) {
        const Hsv hsv = rgb_to_hsv(h.color.r, h.color.g, h.color.b);
        EXPECT_FLOAT_EQ(hsv.h, h.hue) << h.color.r << "," << h.color.g << "," << h.color.b;
    }
    EXPECT_EQ(rgb_to_hsv(0.4f, 0.4f, 0.4f).s, 0.0f);
}

TEST(ColorConvert, HueInputsWrap) {
    struct Case {
        float hue, same_as;
    };
    // Hues may lie several turns away on either side: -725 + 3 x 360 = 355.
    const Case cases[] = {{565.0f, 205.0f}, {-30.0f, 330.0f}, {360.0f, 0.0f}, {-725.0f, 355.0f}, {720.5f, 0.5f}};
    for (const Case& c : cases) {
        // The unary plus turns a lambda without captures into a plain function pointer. The three
        // lambdas have different types, and the braced list needs one common type.
        for (const auto& convert : {+[](float h) { return hsv_to_rgb(h, 0.85f, 0.95f); },
                                    +[](float h) { return hsl_to_rgb(h, 0.6f, 0.4f); },
                                    +[](float h) { return hwb_to_rgb(h, 0.1f, 0.2f); }}) {
            // Comparing bytes instead of floats absorbs the small rounding error that wrapping a
            // large hue leaves.
            const Rgb8 a = to_rgb8(convert(c.hue));
            const Rgb8 b = to_rgb8(convert(c.same_as));
            EXPECT_EQ(a.r, b.r) << c.hue;
            EXPECT_EQ(a.g, b.g) << c.hue;
            EXPECT_EQ(a.b, b.b) << c.hue;
        }
    }
}

TEST(ColorConvert, HueTiesResolveRedGreenBlue) {
    // Two maximal channels: the tie goes to red before green before blue.
    EXPECT_FLOAT_EQ(rgb_hue(1, 1, 0, 1, 0), 60.0f);   // red branch: (g - b) / d = 1
    EXPECT_FLOAT_EQ(rgb_hue(0, 1, 1, 1, 0), 180.0f);  // green branch: (b - r) / d + 2 = 3
    EXPECT_FLOAT_EQ(rgb_hue(1, 0, 1, 1, 0), 300.0f);  // red branch: -1 wraps to 5
    // A spread of about 5e-7 counts as gray, so the hue is 0. The blue branch would otherwise give
    // 240 for a difference nobody can see.
    EXPECT_EQ(rgb_hue(0.3f, 0.3f, 0.3000005f, 0.3000005f, 0.3f), 0.0f);
}

TEST(ColorConvert, HslHwbCmykEdges) {
    // Whiteness and blackness add up to 1.2 here, more than the whole. They are scaled back to a
    // sum of 1, which leaves the gray 0.6 / 1.2 = 0.5 whatever the hue.
    EXPECT_FLOAT_EQ(hwb_to_rgb(123.0f, 0.6f, 0.6f).g, 0.5f);
    EXPECT_FLOAT_EQ(hwb_to_rgb(10.0f, 0.5f, 0.5f).r, 0.5f);
    // At k = 1 the usual division by 1 - k would be 0 / 0, so black needs its own answer with no
    // ink in the other three.
    const Cmyk black = rgb_to_cmyk(0, 0, 0);
    EXPECT_EQ(black.c, 0.0f);
    EXPECT_EQ(black.m, 0.0f);
    EXPECT_EQ(black.y, 0.0f);
    EXPECT_EQ(black.k, 1.0f);
    const Cmyk white = rgb_to_cmyk(1, 1, 1);
    EXPECT_EQ(white.c + white.m + white.y + white.k, 0.0f);

    // Full-lightness HSL saturates to 1 instead of dividing by zero.
    const Hsl near_white = rgb_to_hsl(1.0f, 0.9999f, 0.9999f);
    EXPECT_LE(near_white.s, 1.0f);
    // With maximum 0.5 and minimum 0.25, the saturation is 0.25 / 0.75 and the lightness is half
    // of 0.75.
    EXPECT_FLOAT_EQ(rgb_to_hsl(0.25f, 0.5f, 0.5f).s, 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(rgb_to_hsl(0.25f, 0.5f, 0.5f).l, 0.375f);
}

TEST(ColorConvert, XyzOfWhiteCarriesMatrixRounding) {
    const Xyz white = rgb_to_xyz(1, 1, 1);
    EXPECT_NEAR(white.x, 0.95047, 1e-9);
    EXPECT_NEAR(white.y, 1.0000001, 1e-9);
    EXPECT_NEAR(white.z, 1.08883, 1e-9);
    const Lab lab = rgb_to_lab(1, 1, 1);
    // The excess of 1e-7 in Y carries over into Lab. Its cube root is about 1 + 3.33e-8, so L is
    // off by 116 times that, a by -500 times and b by 200 times.
    EXPECT_NEAR(lab.l, 100.0000039, 1e-6);
    EXPECT_NEAR(lab.a, -0.0000167, 1e-6);
    EXPECT_NEAR(lab.b, 0.0000067, 1e-6);
    const Xy xy = rgb_to_xy(1, 1, 1);
    EXPECT_NEAR(xy.x, 0.3127266, 1e-7);
    EXPECT_NEAR(xy.y, 0.3290232, 1e-7);
    // The components of black sum to 0, so the chromaticity is set to 0 instead of being divided
    // out.
    const Xy black = rgb_to_xy(0, 0, 0);
    EXPECT_EQ(black.x, 0.0f);
    EXPECT_EQ(black.y, 0.0f);
    const Rgb back = xyz_to_rgb(0.95047, 1, 1.08883);
    EXPECT_EQ(back.r, 1.0f);
    EXPECT_EQ(back.g, 1.0f);
    EXPECT_EQ(back.b, 1.0f);
}

TEST(ColorConvert, LabOfPrimaries) {
    struct Case {
        Rgb color;
        double l, a, b;
    };
    const Case cases[] = {{{1, 0, 0}, 53.2408, 80.0925, 67.2032},
                          {{0, 1, 0}, 87.7347, -86.1827, 83.1793},
                          {{0, 0, 1}, 32.2970, 79.1875, -107.8602}};
    for (const Case& c : cases) {
        const Lab lab = rgb_to_lab(c.color.r, c.color.g, c.color.b);
        EXPECT_NEAR(lab.l, c.l, 0.00005);
        EXPECT_NEAR(lab.a, c.a, 0.00005);
        EXPECT_NEAR(lab.b, c.b, 0.00005);
    }
}

TEST(ColorConvert, LabInverse) {
    // L = 50 gives f = 66 / 116, whose cube is a linear gray of about 0.184. The sRGB curve lifts
    // that to 0.46633, which is byte 119.
    const Rgb gray = lab_to_rgb(50, 0, 0);
    EXPECT_NEAR(gray.r, 0.46633f, 1e-5f);
    EXPECT_EQ(to_byte(gray.g), 119);
    // This point lies outside the RGB cube, so red and green are clipped to the ends of 0..1 while
    // blue, being in range, is kept.
    const Rgb clamped = lab_to_rgb(50, 127, 0);
    EXPECT_EQ(clamped.r, 1.0f);
    EXPECT_EQ(clamped.g, 0.0f);
    EXPECT_NEAR(clamped.b, 0.48891f, 1e-5f);
    // Below the junction every component takes its linear segment, the inverse
    // of the forward one: Y = L / 903.3, X and Z = (f - 16/116) / 7.787 of the white.
    const Rgb dark = lab_to_rgb(7.0, 0.0, 0.0);
    // For L = 7, f is 23 / 116, and taking off 16 / 116 leaves 7 / 116. With a = b = 0 the same f
    // serves X and Z.
    const double linear = (7.0 / 116.0) / 7.787;
    const Rgb expected = xyz_to_rgb(0.95047 * linear, 7.0 / 903.3, 1.08883 * linear);
    EXPECT_EQ(dark.r, expected.r);
    EXPECT_EQ(dark.g, expected.g);
    EXPECT_EQ(dark.b, expected.b);
    // A dark gray stays gray.
    EXPECT_NEAR(dark.r, dark.g, 1e-5f);
    // A tolerance is needed because the two segments differ slightly in slope: 7 / 903.3 =
    // 0.00774936, but `linear` is 0.00774943.
    EXPECT_NEAR(dark.b, dark.g, 1e-5f);
}

TEST(ColorConvert, HueStaysBelow360) {
    // Red with a trace of blue: (g - b) / d is a tiny negative number, and
    // adding 6 to it rounds to 6 in 32-bit floats.
    for (float tiny : {1e-10f, 1e-9f, 3e-8f}) {
        // Floats just below 6 lie about 4.8e-7 apart, so even 6 - 3e-8 becomes 6, and times 60
        // that is a full 360.
        EXPECT_LT(rgb_to_hsv(1.0f, 0.0f, tiny).h, 360.0f) << tiny;
        EXPECT_LT(rgb_to_hsl(1.0f, 0.0f, tiny).h, 360.0f) << tiny;
        EXPECT_LT(rgb_to_hwb(1.0f, 0.0f, tiny).h, 360.0f) << tiny;
    }
}

// These colors are dark enough to use the linear part of the Lab curve. The tolerance of 2e-4 is
// about a twentieth of a byte step.
TEST(ColorConvert, DarkColorsSurviveTheLabRoundTrip) {
    const Rgb cases[] = {{0.02f, 0.01f, 0.03f}, {0.0f, 0.0f, 0.05f}, {0.04f, 0.0f, 0.0f},
                         {0.01f, 0.01f, 0.01f}};
    for (const Rgb& c : cases) {
        const Lab lab = rgb_to_lab(c.r, c.g, c.b);
        const Rgb back = lab_to_rgb(lab.l, lab.a, lab.b);
        EXPECT_NEAR(back.r, c.r, 2e-4f) << c.r << " " << c.g << " " << c.b;
        EXPECT_NEAR(back.g, c.g, 2e-4f);
        EXPECT_NEAR(back.b, c.b, 2e-4f);
    }
}

TEST(ColorConvert, OklchOfRedAndGray) {
    const Oklch red = rgb_to_oklch(1, 0, 0);
    EXPECT_NEAR(red.l, 0.627955, 1e-6);
    EXPECT_NEAR(red.c, 0.257683, 1e-6);
    EXPECT_NEAR(red.h, 29.2339, 1e-4);
    // Gray keeps a trace of chroma from rounding, so it is compared with a small limit and its hue
    // is not tested.
    EXPECT_LT(rgb_to_oklch(0.5f, 0.5f, 0.5f).c, 0.0000001);
    const Oklch blue = rgb_to_oklch(0, 0, 1);
    EXPECT_GT(blue.h, 180.0);  // atan2 is negative there and wraps
    EXPECT_LE(blue.h, 360.0);
}

TEST(ColorConvert, YuvAndYpbpr) {
    // The result is not clamped: 0.5 + 2.032 x 0.436 = 1.385952 stays above 1.
    EXPECT_NEAR(yuv_to_rgb(0.5f, 0.436f, 0.0f).b, 1.385952f, 1e-6f);
    const Yuv yuv = rgb_to_yuv(1, 0, 0);
    EXPECT_FLOAT_EQ(yuv.y, 0.299f);
    EXPECT_FLOAT_EQ(yuv.v, 0.701f * 0.877f);
    const Ypbpr ypbpr = rgb_to_ypbpr(0, 0, 1);
    EXPECT_NEAR(ypbpr.pb, 0.5f, 1e-6f);
    EXPECT_EQ(gray_level(1, 1, 1), 255);
    EXPECT_EQ(gray_level(0.5f, 0.5f, 0.5f), 128);
    // The gray level weights red by about 0.21. The 0.299 used for the y of YUV would give 76
    // here.
    EXPECT_EQ(gray_level(1, 0, 0), 54);
    // At saturation 0.8 the two smaller channels are 255 x 0.2 = 51.
    const Rgb8 hue = hue_color8(120.0f, 0.8f);
    EXPECT_EQ(hue.r, 51);
    EXPECT_EQ(hue.g, 255);
    EXPECT_EQ(hue.b, 51);
}

// Every inverse undoes its forward conversion for colors inside the gamut.
TEST(ColorConvert, RoundTripsOverRandomColors) {
    // The fixed seed repeats the same colors from run to run with a given standard library, so a
    // failure can be reproduced.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int i = 0; i < 2000; ++i) {
        const float r = unit(rng), g = unit(rng), b = unit(rng);
        const auto check = [&](const Rgb& back, float tolerance, const char* name) {
            EXPECT_NEAR(back.r, r, tolerance) << name;
            EXPECT_NEAR(back.g, g, tolerance) << name;
            EXPECT_NEAR(back.b, b, tolerance) << name;
        };
        const Hsv hsv = rgb_to_hsv(r, g, b);
        check(hsv_to_rgb(hsv.h, hsv.s, hsv.v), 2e-6f, "hsv");
        const Hsl hsl = rgb_to_hsl(r, g, b);
        check(hsl_to_rgb(hsl.h, hsl.s, hsl.l), 2e-5f, "hsl");
        const Hwb hwb = rgb_to_hwb(r, g, b);
        check(hwb_to_rgb(hwb.h, hwb.w, hwb.b), 2e-6f, "hwb");
        const Cmyk cmyk = rgb_to_cmyk(r, g, b);
        check(cmyk_to_rgb(cmyk.c, cmyk.m, cmyk.y, cmyk.k), 2e-6f, "cmyk");
        const Xyz xyz = rgb_to_xyz(r, g, b);
        check(xyz_to_rgb(xyz.x, xyz.y, xyz.z), 2e-6f, "xyz");
        const Xy xy = rgb_to_xy(r, g, b);
        // Chromaticity drops the brightness, so Y has to come from the XYZ value.
        const Xyz from_xyy = xyy_to_xyz(xy.x, xy.y, xyz.y);
        check(xyz_to_rgb(from_xyy.x, from_xyy.y, from_xyy.z), 1e-4f, "xyy");
        // The inverse's linear segment for X and Z is not the forward one's
        // inverse, so only colors on the cube-root part of the curve return.
        const Lab lab = rgb_to_lab(r, g, b);
        // On the line L = 903.3 x Y, L = 8 means Y = 0.00886, so this bound does for Y what 0.009
        // does for X and Z. Darker colors are covered by DarkColorsSurviveTheLabRoundTrip with a
        // wider tolerance.
        if (xyz.x / 0.95047 > 0.009 && xyz.z / 1.08883 > 0.009 && lab.l > 8.0)
            check(lab_to_rgb(lab.l, lab.a, lab.b), 2e-6f, "lab");
        const Oklch oklch = rgb_to_oklch(r, g, b);
        check(oklch_to_rgb(oklch.l, oklch.c, oklch.h), 2e-6f, "oklch");
        const Yuv yuv = rgb_to_yuv(r, g, b);
        // This tolerance is the widest in the loop, yet still only about half a byte step.
        check(yuv_to_rgb(yuv.y, yuv.u, yuv.v), 2e-3f, "yuv");
        const Ypbpr ypbpr = rgb_to_ypbpr(r, g, b);
        check(ypbpr_to_rgb(ypbpr.y, ypbpr.pb, ypbpr.pr), 2e-5f, "ypbpr");
        EXPECT_LE(std::fabs(yuv.u), 0.436f);
        // Pure red gives the largest v, 0.701 x 0.877 = 0.614777, just inside the limit.
        EXPECT_LE(std::fabs(yuv.v), 0.615f);
        EXPECT_LE(std::fabs(ypbpr.pb), 0.5f + 1e-6f);
        EXPECT_LE(std::fabs(ypbpr.pr), 0.5f + 1e-6f);
    }
}

TEST(ColorNumberText, FixedDecimals) {
    struct Case {
        double value;
        int decimals;
        const char* expected;
    };
    // 0.125 and 0.375 are exact in binary and so are true ties, which go to the even digit: 0.12
    // and 0.38. A negative value that rounds to zero keeps its sign, and 9.96 carries into a new
    // digit.
    const Case cases[] = {
        {0.125, 2, "0.12"},        {0.375, 2, "0.38"},   {1.005, 2, "1.00"},  // 1.005 is below the tie
        {-0.001, 2, "-0.00"},      {-0.0, 2, "-0.00"},   {0.0, 3, "0.000"},
        {1e20, 2, "100000000000000000000.00"},           {1e-7, 3, "0.000"},
        {NAN, 2, "NaN"},           {INFINITY, 2, "inf"}, {-INFINITY, 3, "-inf"},
        {359.9999f, 2, "360.00"},  {-12.3456, 3, "-12.346"}, {9.96f, 1, "10.0"},
        {9.94f, 1, "9.9"},         {42.0, 0, "42"},
    };
    for (const Case& c : cases) EXPECT_EQ(format_fixed(c.value, c.decimals), c.expected) << c.value;
    // 1e300 has 301 digits before the point, so the text must be able to grow to 342 characters.
    EXPECT_EQ(format_fixed(1e300, 40).size(), 301u + 1u + 40u);
}

TEST(ColorNumberText, HexBytes) {
    EXPECT_EQ(format_hex2(0), "00");
    EXPECT_EQ(format_hex2(0x0A), "0A");
    EXPECT_EQ(format_hex2(0xF3), "F3");
    EXPECT_EQ(format_hex2(255), "FF");
}

}  // namespace
