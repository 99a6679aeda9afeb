/*
 * Pins the exact text of a color's values in each format, of the hex label and of the value field
 * around them. Most tests build a color through color_of, pass it to make_value_text and compare
 * whole strings, so separators, digit counts and percent signs count as much as the numbers. Some
 * write a format's own fields directly to test formatting apart from color conversion. The field
 * tests feed that text on into make_value_field_text, which wraps it in the format's name or gives
 * way to text being typed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "text/format_catalogue.h"
#include "text/value_text.h"

namespace {

// Alpha is a separate step because set_rgb takes only the three channels. Channels and alpha run
// from 0 to 1.
ColorState color_of(float r, float g, float b, float alpha) {
    ColorState color = ColorState::default_record();
    color.set_rgb(r, g, b);
    color.alpha = alpha;
    return color;
}

struct FormatText {
    ColorFormat format;
    const char* text;
};

TEST(ValueText, EveryFormatOfPureRed) {
    // Red drives several conversions to an end of their range. Its saturation of 1 would be
    // Munsell chroma 42, which stops at 30, and its xyY pair 0.64, 0.33 is the chromaticity of the
    // sRGB red primary.
    const ColorState red = color_of(1.0f, 0.0f, 0.0f, 1.0f);
    const FormatText cases[] = {
        {ColorFormat::RGBA, "255, 0, 0, 255"},
        {ColorFormat::HEX, "#FF0000"},
        {ColorFormat::HSL, "0.00, 100.00%, 50.00%"},
        {ColorFormat::HSLA, "0.00, 100.00%, 50.00%, 1.00"},
        {ColorFormat::HSB, "0.00, 100.00%, 100.00%"},
        {ColorFormat::CMYK, "0.00%, 100.00%, 100.00%, 0.00%"},
        {ColorFormat::HWB, "0.00 0.00% 0.00%"},
        {ColorFormat::OKLCH, "0.628 0.258 29.23"},
        {ColorFormat::LAB, "53.24, 80.09, 67.20"},
        {ColorFormat::GRAY, "54"},
        {ColorFormat::YUV, "0.30, -0.15, 0.61"},
        {ColorFormat::YPBPR, "0.30, -0.17, 0.50"},
        {ColorFormat::XYZ, "0.41, 0.21, 0.02"},
        {ColorFormat::XYY, "0.64, 0.33, 0.21"},
        {ColorFormat::MUNSELL, "0.00, 10.00, 30.00"},
    };
    for (const auto& [format, text] : cases) {
        // The left side is a std::string, so this compares characters and not pointers. The
        // format's name tells which row failed.
        EXPECT_EQ(make_value_text(format, red), text) << format_name(format);
    }
}

TEST(ValueText, OrangeOpaqueAndHalfTransparent) {
    // 0.5 x 255 = 127.5 rounds up to 128.
    const ColorState opaque = color_of(1.0f, 0.5f, 0.0f, 1.0f);
    EXPECT_EQ(make_value_text(ColorFormat::RGBA, opaque), "255, 128, 0, 255");
    EXPECT_EQ(make_value_text(ColorFormat::HEX, opaque), "#FF8000");

    // Alpha 0.5 rounds like a channel in RGBA, to 128, but stays a fraction in HSLA. HEX and HSL
    // have no place for it, so their text must not change.
    const ColorState half = color_of(1.0f, 0.5f, 0.0f, 0.5f);
    EXPECT_EQ(make_value_text(ColorFormat::RGBA, half), "255, 128, 0, 128");
    EXPECT_EQ(make_value_text(ColorFormat::HEX, half), "#FF8000");
    const std::string hsla = make_value_text(ColorFormat::HSLA, half);
    // Only the last six characters are compared, which leaves the hue and percentages before them
    // out of this check.
    EXPECT_EQ(hsla.substr(hsla.size() - 6), ", 0.50") << hsla;
    EXPECT_EQ(make_value_text(ColorFormat::HSL, half).find("0.50"), std::string::npos);
}

TEST(ValueText, GrayLevel) {
    // Equal channels give back their own byte: 0.5 x 255 = 127.5, which rounds up to 128.
    EXPECT_EQ(make_value_text(ColorFormat::GRAY, color_of(0.5f, 0.5f, 0.5f, 1.0f)), "128");
    EXPECT_EQ(make_value_text(ColorFormat::GRAY, color_of(0.0f, 0.0f, 0.0f, 1.0f)), "0");
    EXPECT_EQ(make_value_text(ColorFormat::GRAY, color_of(1.0f, 1.0f, 1.0f, 1.0f)), "255");
}

TEST(ValueText, HeldValuesAreFormattedAsTheyAre) {
    // The texts come from the caches, not from the color: a held HSL value
    // that no sRGB color has is shown unchanged.
    ColorState color = ColorState::default_record();
    color.hsl_h = 30.0f;
    color.hsl_s = 1.0f;
    color.hsl_l = 0.5f;
    EXPECT_EQ(make_value_text(ColorFormat::HSL, color), "30.00, 100.00%, 50.00%");
    // A lightness above 100 is not clamped. A tiny negative number and negative zero both keep
    // their sign after rounding, so "-0.00" is the expected text.
    color.lab_l = 120.0f;
    color.lab_a = -0.0001f;
    color.lab_b = -0.0f;
    EXPECT_EQ(make_value_text(ColorFormat::LAB, color), "120.00, -0.00, -0.00");
}

// A value held in 32-bit fields, in the "{:.2}" and "{:.3}" forms.
struct NumberCase {
    double value;
    const char* two_decimals;
    const char* three_decimals;
};

TEST(ValueText, NumberRounding) {
    const double inf = std::numeric_limits<double>::infinity();
    // The double is narrowed to float before it is formatted, so the digits are those of the
    // nearest float: 1e20 becomes 100000002004087734272. Ties go to the even digit at either
    // precision, as in 0.0625 to "0.062" and 0.1875 to "0.188".
    const NumberCase cases[] = {
        {0.125, "0.12", "0.125"},   // exact tie goes to the even digit
        {0.375, "0.38", "0.375"},
        {0.0625, "0.06", "0.062"},
        {0.1875, "0.19", "0.188"},
        {2.5, "2.50", "2.500"},
        {-0.004, "-0.00", "-0.004"},
        {-0.0, "-0.00", "-0.000"},
        {0.0, "0.00", "0.000"},
        {1e20, "100000002004087734272.00", "100000002004087734272.000"},
        {std::nan(""), "NaN", "NaN"},
        {inf, "inf", "inf"},
        {-inf, "-inf", "-inf"},
    };
    for (const NumberCase& c : cases) {
        const float value = static_cast<float>(c.value);
        ColorState color = ColorState::default_record();
        // One value fills all fields of both formats. LAB then shows the two-decimal form three
        // times, while OKLCH shows three decimals for L and C and two for the hue.
        color.lab_l = color.lab_a = color.lab_b = value;
        color.oklch_l = color.oklch_c = color.oklch_h = value;
        const std::string two = c.two_decimals;
        const std::string three = c.three_decimals;
        EXPECT_EQ(make_value_text(ColorFormat::LAB, color), two + ", " + two + ", " + two);
        EXPECT_EQ(make_value_text(ColorFormat::OKLCH, color), three + " " + three + " " + two);
    }
}

TEST(ValueText, PrecisionOfTheHeldField) {
    // 0.005 lies just above the tie as a double and just below it as a float:
    // the 64-bit XYZ field and the 32-bit Lab field round it differently.
    ColorState color = ColorState::default_record();
    color.xyz_x = 0.005;
    color.lab_l = 0.005f;
    // Six characters cover the first number and its separator, so the fields left at their
    // defaults do not matter.
    EXPECT_EQ(make_value_text(ColorFormat::XYZ, color).substr(0, 6), "0.01, ");
    EXPECT_EQ(make_value_text(ColorFormat::LAB, color).substr(0, 6), "0.00, ");
}

TEST(ValueText, Separators) {
    const ColorState color = color_of(0.2f, 0.4f, 0.6f, 1.0f);
    const std::string hwb = make_value_text(ColorFormat::HWB, color);
    const std::string oklch = make_value_text(ColorFormat::OKLCH, color);
    const std::string cmyk = make_value_text(ColorFormat::CMYK, color);
    EXPECT_EQ(hwb.find(','), std::string::npos) << hwb;
    EXPECT_EQ(oklch.find(','), std::string::npos) << oklch;
    EXPECT_EQ(oklch.find('%'), std::string::npos) << oklch;
    // Two spaces mean three fields with single spaces between them and none at the ends.
    EXPECT_EQ(std::count(hwb.begin(), hwb.end(), ' '), 2) << hwb;
    EXPECT_EQ(std::count(cmyk.begin(), cmyk.end(), '%'), 4) << cmyk;
    EXPECT_EQ(cmyk.back(), '%');
}

// An alpha below 255 adds two digits, even when it is 0. Each byte is padded to two digits: 10
// gives 0A, and alpha 128 gives 80.
TEST(HexLabel, SixDigitsOnlyWhenOpaque) {
    EXPECT_EQ(make_hex_label(255, 128, 0, 255), "#FF8000");
    EXPECT_EQ(make_hex_label(255, 128, 0, 128), "#FF800080");
    EXPECT_EQ(make_hex_label(0, 10, 171, 0), "#000AAB00");
    EXPECT_EQ(make_hex_label(1, 2, 3, 254), "#010203FE");
    EXPECT_EQ(make_hex6(0xAB, 0xCD, 0xEF), "#ABCDEF");

    // The alpha at which the label changes: alpha x 255 >= 254.5.
    for (const auto& [alpha, digits] : {std::pair{1.0f, 6u}, {0.998040f, 6u}, {0.998038f, 8u},
                                        {0.5f, 8u}, {0.0f, 8u}}) {
        const Rgba8 c = color_of(1.0f, 0.5f, 0.0f, alpha).current_rgba8();
        // 0.998040 x 255 = 254.5002 rounds to 255 and drops the alpha digits; 0.998038 x 255 =
        // 254.4997 rounds to 254 and keeps them. The extra 1 is the "#".
        EXPECT_EQ(make_hex_label(c.r, c.g, c.b, c.a).size(), digits + 1) << alpha;
    }
}

TEST(ValueFieldText, NameAroundTheValuesExceptHex) {
    const ColorState orange = color_of(1.0f, 0.5f, 0.0f, 1.0f);
    // The third argument is false, meaning nobody is editing, so "typed" must not show up in any
    // result.
    const auto field = [&](ColorFormat format) {
        return make_value_field_text(format, make_value_text(format, orange), false, "typed");
    };
    EXPECT_EQ(field(ColorFormat::RGBA), "RGBA(255, 128, 0, 255)");
    EXPECT_EQ(field(ColorFormat::HEX), "#FF8000");
    EXPECT_EQ(field(ColorFormat::GRAY), "GRAY(" + make_value_text(ColorFormat::GRAY, orange) + ")");

    ColorState held = orange;
    // These fields are overwritten after the color was set, and the field text must carry them
    // through unchanged.
    held.hsl_h = 30.0f;
    held.hsl_s = 1.0f;
    held.hsl_l = 0.5f;
    EXPECT_EQ(make_value_field_text(ColorFormat::HSL, make_value_text(ColorFormat::HSL, held),
                                    false, ""),
              "HSL(30.00, 100.00%, 50.00%)");

    // While editing, the entry text is shown in every format.
    EXPECT_EQ(make_value_field_text(ColorFormat::HEX, "#FF8000", true, "12, 3"), "12, 3");
    // An empty entry stays empty while editing; falling back to the value would make the field
    // impossible to clear.
    EXPECT_EQ(make_value_field_text(ColorFormat::LAB, "1, 2, 3", true, ""), "");
}

}  // namespace
