#include <gtest/gtest.h>

#include "color/contrast.h"
#include "text/contrast_text.h"

namespace {

TEST(ContrastText, RatiosAndLevels) {
    struct Case {
        Rgba8 new_color, current;
        const char* text;
    };
    const Case cases[] = {
        {{0, 0, 0, 255}, {255, 255, 255, 255}, "Contrast 21.00 : 1 (AAA)"},
        {{255, 255, 255, 255}, {0, 0, 0, 255}, "Contrast 21.00 : 1 (AAA)"},
        // #777 on white: L = 0.1845, (1.05) / (0.2345) = 4.478.
        {{0x77, 0x77, 0x77, 255}, {255, 255, 255, 255}, "Contrast 4.48 : 1 (AA large)"},
        // #767676 is the lightest gray that passes AA on white: 4.542.
        {{0x76, 0x76, 0x76, 255}, {255, 255, 255, 255}, "Contrast 4.54 : 1 (AA)"},
        // #949494 on white: 3.03, just over the large-text line; #959595
        // is 2.9953 and fails, so it does not show as 3.00.
        {{0x94, 0x94, 0x94, 255}, {255, 255, 255, 255}, "Contrast 3.03 : 1 (AA large)"},
        {{0x95, 0x95, 0x95, 255}, {255, 255, 255, 255}, "Contrast 2.99 : 1 (fail)"},
        // White at alpha 128 over black shows as #808080: L = 0.2159, 5.32.
        {{255, 255, 255, 128}, {0, 0, 0, 255}, "Contrast 5.32 : 1 (AA)"},
        // Fully transparent shows the current color itself.
        {{255, 0, 0, 0}, {12, 34, 56, 255}, "Contrast 1.00 : 1 (fail)"},
        // The current color's own alpha is not looked at.
        {{0, 0, 0, 255}, {255, 255, 255, 0}, "Contrast 21.00 : 1 (AAA)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(make_contrast_text(c.new_color, c.current), c.text);
    }
}

TEST(ContrastText, LevelsAreJudgedBeforeRounding) {
    EXPECT_EQ(contrast_level(4.4999), ContrastLevel::aa_large);
    EXPECT_EQ(contrast_level(4.5), ContrastLevel::aa);
    EXPECT_EQ(contrast_level(6.9999), ContrastLevel::aa);
    EXPECT_EQ(contrast_level(7.0), ContrastLevel::aaa);
    EXPECT_EQ(contrast_level(2.9999), ContrastLevel::fail);
}

}  // namespace
