#include "app/area_labels.h"

#include <gtest/gtest.h>

#include "color/color_state.h"

namespace {

TEST(AreaLabels, MunsellCentreNamesTheStepWithinItsFamily) {
    struct Case {
        float hue;
        const char* text;
    };
    const Case cases[] = {
        {0, "10.0RP"},      // a family boundary is step 10 of the family before
        {5, "5.0R"},
        {50, "10.0G"},
        {19.97f, "10.0YR"},  // step 9.97 rounds to one decimal
        {10.04f, "10.0R"},   // just past a boundary still counts as the boundary
        {10.06f, "0.1YR"},
        {73.25f, "3.2PB"},   // step 3.25 is exact in binary: the tie goes to the even digit
        {99.9f, "9.9RP"},
        {100, "10.0RP"},
    };
    for (const Case& k : cases) {
        ColorState c = ColorState::default_record();
        c.munsell_hue = k.hue;
        EXPECT_EQ(munsell_centre_texts(c).hue, k.text) << k.hue;
    }
    ColorState c = ColorState::default_record();
    c.munsell_value = 9.5f;
    c.munsell_chroma = 12.25f;
    EXPECT_EQ(munsell_centre_texts(c).value_chroma, "9.5 / 12.2");
}

TEST(AreaLabels, ContrastPicksBlackOnLightAndWhiteOnDark) {
    const Rgba on_white = contrast_label_color({1, 1, 1}, 0.8f);
    EXPECT_EQ(on_white.r, 0);
    EXPECT_FLOAT_EQ(on_white.a, 0.85f * 0.8f);
    const Rgba on_blue = contrast_label_color({0, 0, 1}, 1);
    EXPECT_EQ(on_blue.r, 1);
    EXPECT_EQ(on_blue.a, 1);
    EXPECT_EQ(contrast_label_color({0.5f, 0.5f, 0.5f}, 1).r, 1);
    EXPECT_EQ(contrast_label_color({0.6f, 0.6f, 0.6f}, 1).r, 0);
}

TEST(AreaLabels, GridLabelsSampleThePlaneUnderThem) {
    ColorState c = ColorState::default_record();
    c.set_rgb(1, 1, 0);  // CMYK (0, 0, 1, 0)
    // CMYK with Y 1: top-left is C 0, M 1, red and dark; bottom-left is
    // C 0, M 0, yellow and light; bottom-right is C 1, M 0, green.
    EXPECT_EQ(grid_label_color(ColorFormat::CMYK, c, 0, 0, 1, false).r, 1);
    EXPECT_EQ(grid_label_color(ColorFormat::CMYK, c, 0, 1, 1, false).r, 0);
    EXPECT_EQ(grid_label_color(ColorFormat::CMYK, c, 1, 1, 1, false).r, 0);
    c.set_rgb(0.2f, 0.2f, 0.2f);  // K 0.8: dark everywhere
    EXPECT_EQ(grid_label_color(ColorFormat::CMYK, c, 0, 1, 1, false).r, 1);
    c.set_rgb(1, 1, 1);
    // HWB: whiteness 0.9 at the top is light; beyond w + b = 1 dimming makes it dark.
    EXPECT_EQ(grid_label_color(ColorFormat::HWB, c, 0.9f, 0.05f, 1, false).r, 0);
    EXPECT_EQ(grid_label_color(ColorFormat::HWB, c, 0.95f, 0.2f, 1, false).r, 0);
    EXPECT_EQ(grid_label_color(ColorFormat::HWB, c, 0.95f, 0.2f, 1, true).r, 1);
}

TEST(AreaLabels, SignedAxisLabels) {
    EXPECT_EQ(signed_axis_label(0.2f), "+0.2");
    EXPECT_EQ(signed_axis_label(-0.4f), "-0.4");
    EXPECT_EQ(signed_axis_label(2 * 0.1f * 3), "+0.6");
}

}  // namespace
