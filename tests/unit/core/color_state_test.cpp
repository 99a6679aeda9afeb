/*
 * Checks the record that holds one color in many color spaces at once. set_rgb clamps its input
 * and refreshes the cached values, and set_from_hsv does the same starting from the HSV fields.
 * The tests concentrate on what a refresh must leave alone: hues and the kept saturation when the
 * color is gray, caches flagged through keep_cache for a single refresh, and alpha.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "color/color_state.h"
#include "color/munsell.h"

namespace {

TEST(ColorState, DefaultRecord) {
    const ColorState s = ColorState::default_record();
    EXPECT_EQ(s.hsv_h, 205.0f);
    EXPECT_EQ(s.hsv_s, 0.85f);
    EXPECT_EQ(s.hsv_v, 0.95f);
    EXPECT_EQ(s.alpha, 1.0f);
    EXPECT_EQ(s.area_x, 0.5f);
    EXPECT_EQ(s.area_y, 0.5f);
    EXPECT_EQ(s.kept_hsl_saturation, 0.85f);
    // HSV 205, 0.85, 0.95 gives red 0.95 * 0.15 = 0.1425, which is 36.3 as a byte and rounds to
    // 36.
    const Rgba8 c = s.current_rgba8();
    EXPECT_EQ(c.r, 36);
    EXPECT_EQ(c.g, 156);
    EXPECT_EQ(c.b, 242);
    EXPECT_EQ(c.a, 255);

    // Every cache describes the default color, the kept hues included.
    const Rgb rgb = s.current_rgb();
    const Hsl hsl = rgb_to_hsl(rgb.r, rgb.g, rgb.b);
    EXPECT_EQ(s.hsl_h, hsl.h);
    EXPECT_EQ(s.hsl_s, hsl.s);
    EXPECT_EQ(s.hwb_h, rgb_to_hwb(rgb.r, rgb.g, rgb.b).h);
    EXPECT_EQ(s.oklch_h, static_cast<float>(rgb_to_oklch(rgb.r, rgb.g, rgb.b).h));
    EXPECT_EQ(s.lab_l, static_cast<float>(rgb_to_lab(rgb.r, rgb.g, rgb.b).l));
    EXPECT_EQ(s.xyy_lum, rgb_to_xyz(rgb.r, rgb.g, rgb.b).y);
    EXPECT_EQ(s.chart_x, static_cast<double>(rgb_to_xy(rgb.r, rgb.g, rgb.b).x));
    EXPECT_NEAR(s.munsell_hue, 56.944447f, 2e-5f);
    EXPECT_EQ(s.munsell_chroma, 30.0f);

    // The drawing color goes through bytes: red is 36 / 255 and not 0.1425.
    const Rgba d = s.drawing_color();
    EXPECT_EQ(d.r, 36 / 255.0f);
    EXPECT_EQ(d.a, 1.0f);
}

TEST(ColorState, SetRgbClampsFirst) {
    ColorState s = ColorState::default_record();
    // Clamps to 1, 0, 0.5. With the raw 1.2, key would be 1 - 1.2 = -0.2 instead of 0.
    s.set_rgb(1.2f, -0.1f, 0.5f);
    const Rgb rgb = s.current_rgb();
    EXPECT_FLOAT_EQ(rgb.r, 1.0f);
    EXPECT_FLOAT_EQ(rgb.g, 0.0f);
    EXPECT_FLOAT_EQ(rgb.b, 0.5f);
    EXPECT_EQ(s.cmyk_k, 0.0f);
    EXPECT_EQ(s.cmyk_m, 1.0f);
    EXPECT_EQ(s.yuv_y, rgb_to_yuv(1.0f, 0.0f, 0.5f).y);

    s.set_rgb8(255, 128, 0);
    const Rgb8 bytes = s.current_rgb8();
    EXPECT_EQ(bytes.r, 255);
    EXPECT_EQ(bytes.g, 128);
    EXPECT_EQ(bytes.b, 0);
}

// A gray has no hue of its own, so the record keeps the last real one, which lets a later increase
// in saturation return to it. The actual saturations do drop to 0; only kept_hsl_saturation
// remembers the old value.
TEST(ColorState, GraysKeepTheirHues) {
    ColorState s = ColorState::default_record();
    s.set_rgb(0.8f, 0.2f, 0.4f);
    const ColorState before = s;
    for (float level : {0.0f, 0.5f, 1.0f}) {
        s.set_rgb(level, level, level);
        EXPECT_EQ(s.hsv_h, before.hsv_h) << level;
        EXPECT_EQ(s.hsl_h, before.hsl_h) << level;
        EXPECT_EQ(s.hwb_h, before.hwb_h) << level;
        EXPECT_EQ(s.munsell_hue, before.munsell_hue) << level;
        EXPECT_EQ(s.kept_hsl_saturation, before.kept_hsl_saturation) << level;
        EXPECT_EQ(s.hsv_s, 0.0f);
        EXPECT_EQ(s.hsl_s, 0.0f);
        EXPECT_EQ(s.munsell_chroma, 0.0f);
        // For black the usual formula divides by 1 - k = 0, so these zeros also show that no NaN
        // gets into the cache.
        EXPECT_EQ(s.cmyk_c, 0.0f);
        EXPECT_EQ(s.cmyk_m, 0.0f);
        EXPECT_EQ(s.cmyk_y, 0.0f);
        EXPECT_EQ(s.hsv_v, level);
    }
    // Black: no value, full key, nothing in the 64-bit caches.
    EXPECT_EQ(s.cmyk_k, 0.0f);
    // The loop ended on white, where key is 0. With black, X + Y + Z is 0 and the chromaticity is
    // expected to be 0 as well.
    s.set_rgb(0, 0, 0);
    EXPECT_EQ(s.cmyk_k, 1.0f);
    EXPECT_EQ(s.lab_l, 0.0f);
    EXPECT_EQ(s.lab_a, 0.0f);
    EXPECT_EQ(s.oklch_l, 0.0f);
    EXPECT_EQ(s.oklch_c, 0.0f);
    EXPECT_EQ(s.xyz_y, 0.0);
    EXPECT_EQ(s.xyy_x, 0.0);
}

TEST(ColorState, HueThresholdsAreStrict) {
    // Find a color whose HSV saturation is exactly the float 0.0001.
    float red = 0.0f, other = 0.0f;
    for (float mx = 0.5f; mx < 1.0f && red == 0.0f; mx += 0.000001f) {
        // Solving s = (mx - g) / mx for s = 0.0001 gives this g, but rounding may miss the exact
        // float. The search therefore tries both neighbors too and moves on to the next mx until
        // one matches.
        const float g = mx * (1.0f - 0.0001f);
        for (float candidate : {std::nextafter(g, 0.0f), g, std::nextafter(g, 1.0f)}) {
            if (rgb_to_hsv(mx, candidate, candidate).s == 0.0001f) {
                red = mx;
                other = candidate;
            }
        }
    }
    ASSERT_GT(red, 0.0f);

    // At exactly 0.0001 the default hue of 205 stays, while the saturation itself is stored. The
    // second color has a saturation of 0.0002 and does replace the hue, with red's 0.
    ColorState s = ColorState::default_record();
    s.set_rgb(red, other, other);
    EXPECT_EQ(s.hsv_h, 205.0f);
    EXPECT_EQ(s.hsv_s, 0.0001f);
    s.set_rgb(1.0f, 0.9998f, 0.9998f);
    EXPECT_EQ(s.hsv_h, 0.0f);
}

TEST(ColorState, KeptHslSaturationNeedsChannelSpread) {
    ColorState s = ColorState::default_record();
    s.set_rgb(0.5f, 0.5f, 0.502f);  // spread 0.002: a gray for this purpose
    EXPECT_EQ(s.kept_hsl_saturation, 0.85f);
    s.set_rgb(0.5f, 0.5f, 0.6f);
    EXPECT_EQ(s.kept_hsl_saturation, rgb_to_hsl(0.5f, 0.5f, 0.6f).s);
}

TEST(ColorState, SetFromHsvKeepsTheFieldsAsWritten) {
    ColorState s = ColorState::default_record();
    s.hsv_h = 123.4f;
    s.hsv_s = 0.3f;
    s.hsv_v = 0.0f;  // black: converting back would lose hue and saturation
    s.set_from_hsv();
    EXPECT_EQ(s.hsv_h, 123.4f);
    EXPECT_EQ(s.hsv_s, 0.3f);
    EXPECT_FALSE(s.keep_hsv);
    EXPECT_EQ(s.cmyk_k, 1.0f);
}

// A flag must be set after writing the field and before set_rgb. The values here are ones the new
// color would not produce, so finding them afterwards proves that the refresh was skipped.
TEST(ColorState, KeepFlagsSkipOneRefreshAndAreCleared) {
    ColorState s = ColorState::default_record();
    s.lab_a = 127.0f;
    s.keep_cache(ColorCache::lab);
    s.chart_x = 0.7;
    s.keep_cache(ColorCache::chart_xy);
    s.munsell_value = 11.0f;
    s.keep_cache(ColorCache::munsell);
    s.area_moved = true;
    s.set_rgb(0.1f, 0.9f, 0.3f);
    EXPECT_EQ(s.lab_a, 127.0f);
    EXPECT_EQ(s.chart_x, 0.7);
    EXPECT_EQ(s.munsell_value, 11.0f);
    EXPECT_TRUE(s.area_moved);  // consumed by the color area, not here
    for (bool kept : s.keep) EXPECT_FALSE(kept);
    EXPECT_FALSE(s.keep_hsv);
    EXPECT_EQ(s.hsl_s, rgb_to_hsl(0.1f, 0.9f, 0.3f).s);

    // The same color again, now without flags: the caches are refreshed, and the Munsell value
    // becomes 10 * 0.9 = 9.
    s.set_rgb(0.1f, 0.9f, 0.3f);
    EXPECT_EQ(s.lab_a, static_cast<float>(rgb_to_lab(0.1f, 0.9f, 0.3f).a));
    EXPECT_EQ(s.munsell_value, 9.0f);
}

TEST(ColorState, AlphaIsIndependent) {
    ColorState s = ColorState::default_record();
    s.alpha = 0.25f;
    s.set_rgb(0.3f, 0.2f, 0.1f);
    s.set_from_hsv();
    EXPECT_EQ(s.alpha, 0.25f);
    // 0.25 * 255 = 63.75, rounded to 64.
    EXPECT_EQ(s.current_rgba8().a, 64);
}

}  // namespace
