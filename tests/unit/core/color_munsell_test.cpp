/*
 * Checks the conversion between RGB and Munsell-style hue, value and chroma in both directions,
 * along with the text written for the results. Known colors go through rgb_to_munsell first;
 * munsell_to_rgb is then held to fixed colors and to random ones sent there and back. Chroma is
 * capped at 30, which loses information, so the round trip stays below the cap.
 */
#include <gtest/gtest.h>

#include <random>

#include "color/munsell.h"

namespace {

TEST(ColorMunsell, ForwardFromKnownColors) {
    const Rgb start = hsv_to_rgb(205.0f, 0.85f, 0.95f);
    const Munsell m = rgb_to_munsell(start.r, start.g, start.b);
    EXPECT_NEAR(m.hue, 56.944447f, 2e-5f);
    EXPECT_FLOAT_EQ(m.value, 9.5f);
    EXPECT_EQ(m.chroma, 30.0f);
    EXPECT_EQ(munsell_hue_text(m.hue), "6.9BG");
    EXPECT_EQ(munsell_value_chroma_text(m.value, m.chroma), "9.5 / 30.0");

    const Munsell red = rgb_to_munsell(1, 0, 0);
    EXPECT_EQ(red.hue, 0.0f);
    EXPECT_EQ(red.value, 10.0f);
    EXPECT_EQ(red.chroma, 30.0f);
    EXPECT_EQ(rgb_to_munsell(0.3f, 0.3f, 0.3f).chroma, 0.0f);
}

TEST(ColorMunsell, ChromaFollowsSaturationUpToTheCap) {
    struct Case {
        float saturation, chroma;
    };
    // The numbers fit 12 * s / (1 - s): 0.5 gives 12 and 0.7 gives 8.4 / 0.3 = 28. At 0.72 that
    // would be about 30.9, so the cap applies, as it does at 1, where the divisor is zero.
    const Case cases[] = {{0.0f, 0.0f}, {0.5f, 12.0f}, {0.7f, 28.0f}, {0.72f, 30.0f}, {0.9985f, 30.0f}, {1.0f, 30.0f}};
    for (const Case& c : cases) {
        const Rgb rgb = hsv_to_rgb(90.0f, c.saturation, 0.8f);
        EXPECT_NEAR(rgb_to_munsell(rgb.r, rgb.g, rgb.b).chroma, c.chroma, 2e-5f) << c.saturation;
    }
}

TEST(ColorMunsell, Inverse) {
    const Rgb teal = munsell_to_rgb(50.0f, 5.0f, 12.0f);
    EXPECT_FLOAT_EQ(teal.r, 0.25f);
    EXPECT_FLOAT_EQ(teal.g, 0.5f);
    EXPECT_FLOAT_EQ(teal.b, 0.5f);
    const Rgb8 bytes = to_rgb8(teal);
    EXPECT_EQ(bytes.r, 64);
    EXPECT_EQ(bytes.g, 128);
    EXPECT_EQ(bytes.b, 128);

    const Rgb capped = munsell_to_rgb(0.0f, 10.0f, 30.0f);
    EXPECT_FLOAT_EQ(rgb_to_hsv(capped.r, capped.g, capped.b).s, 30.0f / 42.0f);
    const Rgb too_bright = munsell_to_rgb(20.0f, 12.0f, 6.0f);
    EXPECT_FLOAT_EQ(rgb_to_hsv(too_bright.r, too_bright.g, too_bright.b).v, 1.0f);

    // Below the cap the inverse undoes the forward mapping.
    std::mt19937 rng(3);
    // Saturation 0.7 maps to chroma 28, still under the cap. Values start at 0.05 because hue and
    // saturation are poorly defined near black.
    std::uniform_real_distribution<float> hue(0.0f, 360.0f), sat(0.0f, 0.7f), val(0.05f, 1.0f);
    for (int i = 0; i < 500; ++i) {
        const Rgb rgb = hsv_to_rgb(hue(rng), sat(rng), val(rng));
        const Munsell m = rgb_to_munsell(rgb.r, rgb.g, rgb.b);
        const Rgb back = munsell_to_rgb(m.hue, m.value, m.chroma);
        EXPECT_NEAR(back.r, rgb.r, 1e-5f);
        EXPECT_NEAR(back.g, rgb.g, 1e-5f);
        EXPECT_NEAR(back.b, rgb.b, 1e-5f);
    }
}

TEST(ColorMunsell, Designations) {
    struct Case {
        float hue;
        const char* text;
        int family;
    };
    // Hue wraps at 100 and a family spans ten. A step that rounds to 0.0 is written as 10.0 of the
    // family before, so 10.04 stays in R while 10.06 becomes 0.1YR.
    const Case cases[] = {
        {0.0f, "10.0RP", 9},   {5.0f, "5.0R", 0},      {10.0f, "10.0R", 0},  {50.0f, "10.0G", 4},
        {99.94f, "9.9RP", 9},  {99.96f, "10.0RP", 9},  {99.97f, "10.0RP", 9}, {-5.0f, "5.0RP", 9},
        {105.0f, "5.0R", 0},   {10.04f, "10.0R", 0},   {10.06f, "0.1YR", 1},  {-100.0f, "10.0RP", 9},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(munsell_hue_text(c.hue), c.text) << c.hue;
        EXPECT_EQ(munsell_designation(c.hue).family, c.family) << c.hue;
    }
    EXPECT_NEAR(munsell_designation(99.97f).step, 9.97f, 1e-4f);
    EXPECT_EQ(munsell_designation(50.0f).step, 10.0f);
}

}  // namespace
