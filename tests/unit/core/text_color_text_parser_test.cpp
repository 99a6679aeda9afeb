/*
 * Checks how typed or pasted color text becomes numbers, then a color, then a change to a
 * ColorState. The number list and hex readers are tested alone first. The fixture then drives
 * apply_color_text, which picks the reading by format, and looks at the result as 8-bit channels.
 * Two rules run through the fixture tests: text without an alpha leaves the current alpha as it
 * was, and refused text leaves the whole state unchanged.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "text/color_text_parser.h"
#include "text/format_catalogue.h"
#include "text/value_text.h"

namespace {

constexpr float inf = std::numeric_limits<float>::infinity();

// "1" and then `zeros` zeros: 10 to the power `zeros`.
std::string power_of_ten(std::size_t zeros) {
    std::string text(zeros + 1, '0');
    text[0] = '1';
    return text;
}

struct NumberListCase {
    const char* text;
    std::vector<float> numbers;
};

TEST(ParseNumberList, PiecesAndPrefixes) {
    // Commas and white space separate pieces, and a piece counts only if it starts with a number.
    // A tail such as %, deg, e3 or ;8 is dropped, so 1e3 gives 1. A further dot or minus sign
    // spoils the whole piece, so 1.2.3 and 5-3 give nothing, and neither does a leading plus sign.
    const NumberListCase cases[] = {
        {"", {}},
        {"12, 34, 56", {12, 34, 56}},
        {"12 34\t56", {12, 34, 56}},
        {"1,,2, ,3", {1, 2, 3}},
        {"50% 120deg", {50, 120}},
        {"deg120 +5 h120", {}},
        {"1e3", {1}},
        {"5. .5 -0.25 -.5", {5, 0.5f, -0.25f, -0.5f}},
        {"- . -. 1.2.3 5-3 --1", {}},
        {"7;8", {7}},
        {"0.1", {0.1f}},
        // Ties between floats go to the even significand.
        {"16777217 16777219", {16777216.0f, 16777220.0f}},
        {"00012.500", {12.5f}},
    };
    for (const NumberListCase& c : cases) {
        EXPECT_EQ(parse_number_list(c.text), c.numbers) << '"' << c.text << '"';
    }
}

TEST(ParseNumberList, BeyondTheFloatRange) {
    // 10 to the power 50 is beyond the largest float, about 3.4e38, and reads as infinity. The
    // tiny value, 10 to the power -61, is below the smallest denormal and reads as zero. Neither
    // is dropped from the list.
    const std::string big = power_of_ten(50);
    const std::string tiny = "0." + std::string(60, '0') + "1";
    const std::vector<float> numbers =
        parse_number_list(big + " -" + big + " " + tiny + " -" + tiny);
    ASSERT_EQ(numbers.size(), 4u);
    EXPECT_EQ(numbers[0], inf);
    EXPECT_EQ(numbers[1], -inf);
    EXPECT_EQ(numbers[2], 0.0f);
    // Negative zero compares equal to zero, so the sign has to be looked at separately.
    EXPECT_FALSE(std::signbit(numbers[2]));
    EXPECT_EQ(numbers[3], 0.0f);
    EXPECT_TRUE(std::signbit(numbers[3]));
    // Just below the largest float still reads as a number.
    EXPECT_EQ(parse_number_list("340282346638528859811704183484516925440"),
              std::vector<float>{std::numeric_limits<float>::max()});
}

// The expected channels are bytes in the order red, green, blue, alpha; nullopt means that the
// text is refused as a whole.
struct HexCase {
    const char* text;
    std::optional<std::array<int, 4>> bytes;  // alpha -1: none read
};

TEST(ParseHexColor, Forms) {
    using B = std::array<int, 4>;
    // Three or four digits are doubled first, so F80C becomes FF8800CC, which is 255, 136, 0, 204.
    // The digits are then read in pairs. A pair may start with a plus sign, so +F+F+F is three
    // times 15, but a plus sign in second place or a minus sign refuses the text.
    const HexCase cases[] = {
        {"#F80", B{255, 136, 0, -1}},
        {"F80C", B{255, 136, 0, 204}},
        {"#FF880080", B{255, 136, 0, 128}},
        {"##ff8800", B{255, 136, 0, -1}},
        {"  #aBcDeF\t", B{0xAB, 0xCD, 0xEF, -1}},
        {"#FF88", B{255, 255, 136, 136}},
        {"+F+F+F", B{15, 15, 15, -1}},
        {"#F8", std::nullopt},
        {"#FF88000", std::nullopt},
        {"#FF8800800", std::nullopt},
        {"#", std::nullopt},
        {"", std::nullopt},
        {"#GG0000", std::nullopt},
        {"#F+0000", std::nullopt},
        {"+FF", std::nullopt},     // doubled to "++FFFF"
        {"#-F0000", std::nullopt},
        {"#FF 800", std::nullopt},
        {"#FF80\xC3\xA9", std::nullopt},
        {"#FF80 0", std::nullopt},
    };
    for (const HexCase& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<ParsedColor> parsed = parse_hex_color(c.text);
        // An assertion, because the lines below use both optionals and need them to agree.
        ASSERT_EQ(parsed.has_value(), c.bytes.has_value());
        if (!parsed) continue;
        const B& b = *c.bytes;
        EXPECT_EQ(parsed->r, static_cast<float>(b[0]) / 255.0f);
        EXPECT_EQ(parsed->g, static_cast<float>(b[1]) / 255.0f);
        EXPECT_EQ(parsed->b, static_cast<float>(b[2]) / 255.0f);
        EXPECT_EQ(parsed->has_alpha, b[3] >= 0);
        if (b[3] >= 0) {
            EXPECT_EQ(parsed->alpha, static_cast<float>(b[3]) / 255.0f);
        }
    }
}

// Applying text to a color that starts at the default record with alpha 0.25,
// so that an alpha read from the text is visible.
class ApplyColorText : public ::testing::Test {
protected:
    // 0.25 times 255 is 63.75, which rounds to the 64 that the cases below expect when the text
    // has no alpha.
    ColorState color = [] {
        ColorState c = ColorState::default_record();
        c.alpha = 0.25f;
        return c;
    }();

    std::array<int, 4> rgba8() const {
        const Rgba8 c = color.current_rgba8();
        return {c.r, c.g, c.b, c.a};
    }

    // Every value text, the HSV fields and alpha: what "nothing changed" means.
    std::vector<std::string> snapshot() const {
        std::vector<std::string> texts;
        for (ColorFormat format : all_formats) texts.push_back(make_value_text(format, color));
        for (float v : {color.hsv_h, color.hsv_s, color.hsv_v, color.alpha}) {
            // to_string writes six decimals, so a smaller change in these fields would go unseen.
            texts.push_back(std::to_string(v));
        }
        return texts;
    }
};

struct ApplyCase {
    ColorFormat format;
    const char* text;
    std::array<int, 4> rgba8;  // alpha 64 is the fixture's own, unchanged
};

TEST_F(ApplyColorText, ReadsEachFormat) {
    // A fourth number sets alpha on a 0 to 1 scale for HSL, HSLA, HSB, YUV, YPBPR and XYZ, but is
    // ignored for HWB, OKLCH, LAB and MUNSELL, as are CMYK's fifth and GRAY's second. Out-of-range
    // input is brought back: hue -240 wraps to 120, alpha 2 becomes 1. In HWB, 60% white and 60%
    // black add up to 120%, so they are scaled down to half each, the gray 128.
    const ApplyCase cases[] = {
        {ColorFormat::RGBA, "255 128 0", {255, 128, 0, 64}},
        {ColorFormat::RGBA, "rgba(255, 128, 0, 128)", {255, 128, 0, 128}},
        {ColorFormat::RGBA, "300, -20, 128", {255, 0, 128, 64}},
        // The 4th RGBA number is on the 0..255 scale: 0.5 / 255 of alpha.
        {ColorFormat::RGBA, "255, 128, 0, 0.5", {255, 128, 0, 1}},
        {ColorFormat::HEX, "ff8800", {255, 136, 0, 64}},
        {ColorFormat::HEX, "HEX(#FF880080)", {255, 136, 0, 128}},
        {ColorFormat::HSL, "hsl(120, 50%, 25%)", {32, 96, 32, 64}},
        // The name before "(" plays no part: hue 255, saturation 0, lightness 0.
        {ColorFormat::HSL, "rgb(255, 0, 0)", {0, 0, 0, 64}},
        {ColorFormat::HSL, "0, 100, 50, 0.5", {255, 0, 0, 128}},
        {ColorFormat::HSLA, "HSLA(240, 100%, 50%, 2)", {0, 0, 255, 255}},
        {ColorFormat::HSB, "-240, 100%, 100%, 0.5", {0, 255, 0, 128}},
        {ColorFormat::CMYK, "0%, 100%, 100%, 0%", {255, 0, 0, 64}},
        {ColorFormat::CMYK, "0, 0, 0, 50, 0.9", {128, 128, 128, 64}},
        {ColorFormat::HWB, "0 60% 60% 0.5", {128, 128, 128, 64}},
        {ColorFormat::HWB, "120 0% 0%", {0, 255, 0, 64}},
        {ColorFormat::OKLCH, "0 0 0 0.5", {0, 0, 0, 64}},
        {ColorFormat::OKLCH, "1.2 0 0", {255, 255, 255, 64}},
        {ColorFormat::LAB, "50, 0, 0, 0.5", {119, 119, 119, 64}},
        {ColorFormat::LAB, "50, 127, 0", {255, 0, 125, 64}},
        {ColorFormat::GRAY, "128", {128, 128, 128, 64}},
        {ColorFormat::GRAY, "GRAY(999, 0.5)", {255, 255, 255, 64}},
        {ColorFormat::YUV, "1, 0, 0, 0.5", {255, 255, 255, 128}},
        {ColorFormat::YUV, "0.299, -0.147, 0.615", {255, 0, 0, 64}},
        {ColorFormat::YPBPR, "0.5, 0, 0, 1", {128, 128, 128, 255}},
        {ColorFormat::XYZ, "0.95047, 1, 1.08883, 0", {255, 255, 255, 0}},
        {ColorFormat::XYZ, "-1, 0, -1", {0, 0, 0, 64}},
        {ColorFormat::XYY, "0.3127, 0.329, 1", {255, 255, 255, 64}},
        {ColorFormat::XYY, "-0.5, 0.329, 0", {0, 0, 0, 64}},
        {ColorFormat::MUNSELL, "0, 0, 0, 1", {0, 0, 0, 64}},
        {ColorFormat::MUNSELL, "50, 12, 0", {255, 255, 255, 64}},
        // A leading "#" reads hex in every format.
        {ColorFormat::LAB, "#F80", {255, 136, 0, 64}},
        {ColorFormat::MUNSELL, "color(#FF8800)))", {255, 136, 0, 64}},
        {ColorFormat::RGBA, "  (  #FF8000 )  ", {255, 128, 0, 64}},
    };
    for (const ApplyCase& c : cases) {
        SCOPED_TRACE(std::string(format_name(c.format)) + " '" + c.text + "'");
        // The loop shares one color, and an alpha read by the previous case would otherwise show
        // up where the next one expects 64.
        color = ColorState::default_record();
        color.alpha = 0.25f;
        ASSERT_TRUE(apply_color_text(c.format, c.text, color));
        EXPECT_EQ(rgba8(), c.rgba8);
    }
}

TEST_F(ApplyColorText, FailuresChangeNothing) {
    // Read as a list this would give 128 and pass, so only its length can refuse it.
    const std::string long_text = "128" + std::string(94, ' ') + "0";  // 98 bytes
    // Without a leading "#", hex digits are no number in RGBA. A run of closing parentheses at the
    // end is dropped, but white space between them ends the run and leaves a stray one behind. XYY
    // with y at zero or below is refused because the conversion divides by y.
    const std::pair<ColorFormat, std::string> cases[] = {
        {ColorFormat::RGBA, ""},
        {ColorFormat::RGBA, " \t\n "},
        {ColorFormat::RGBA, "ff8800"},
        {ColorFormat::RGBA, "255,128"},
        {ColorFormat::RGBA, "255, 128, deg0"},
        {ColorFormat::HEX, "#F8"},
        {ColorFormat::HEX, "#FF88000"},
        {ColorFormat::HSL, "#FF8800)  )"},
        {ColorFormat::HSL, "120\xC2\xB0, 50%, 25%"},
        {ColorFormat::HSL, "\xC2\xA0" "120, 50%, 25%"},
        {ColorFormat::CMYK, "0, 100, 100"},
        {ColorFormat::XYY, "0.3, 0, 0.5"},
        {ColorFormat::XYY, "0.3, -0.1, 0.5"},
        {ColorFormat::GRAY, long_text},
        // Only what follows the first "(" is read: "b(1" gives no number.
        {ColorFormat::RGBA, "a(b(1, 2, 3"},
        // Infinite inputs that leave the color undefined.
        {ColorFormat::HSL, power_of_ten(40) + ", 50, 50"},
        {ColorFormat::XYZ, power_of_ten(40) + ", 0, " + power_of_ten(40)},
    };
    for (const auto& [format, text] : cases) {
        SCOPED_TRACE(std::string(format_name(format)) + " '" + text + "'");
        // A color other than the default, so that a failure which resets the state would be seen
        // as a change.
        color.set_rgb(0.2f, 0.4f, 0.6f);
        color.alpha = 0.25f;
        const auto before = snapshot();
        EXPECT_FALSE(apply_color_text(format, text, color));
        EXPECT_EQ(snapshot(), before);
    }
}

TEST_F(ApplyColorText, ByteLimitCountsTheTrimmedText) {
    // The final 0 keeps the 92 spaces inside the text, where trimming can't remove them. That
    // makes 3 + 92 + 1 = 96 bytes, the longest text accepted.
    const std::string body96 = "128" + std::string(92, ' ') + "0";
    ASSERT_EQ(body96.size(), 96u);
    // The padding brings it to 102 bytes, and it must still pass because only the trimmed 96
    // count.
    const std::string padded = "\t  " + body96 + "  \n";
    EXPECT_TRUE(apply_color_text(ColorFormat::GRAY, padded, color));
    EXPECT_EQ(rgba8()[0], 128);
    EXPECT_FALSE(apply_color_text(ColorFormat::GRAY, body96 + "0", color));
    // The limit is checked before the format name is cut away.
    EXPECT_FALSE(apply_color_text(ColorFormat::GRAY, "GRAY(" + body96 + ")", color));
}

TEST_F(ApplyColorText, OklchLightnessAboveOneAndAHalfIsAPercentage) {
    // Reads without touching a ColorState, so the channels can be compared exactly as floats.
    const auto rgb_of = [](const char* text) {
        const std::optional<ParsedColor> p = read_color_text(ColorFormat::OKLCH, text);
        EXPECT_TRUE(p.has_value()) << text;
        return p ? std::array<float, 3>{p->r, p->g, p->b} : std::array<float, 3>{};
    };
    // 62.8 is above 1.5 and is divided by 100. Up to and including 1.5 the number is a plain
    // lightness, clamped to 1, so 1.2 and 1.5 both equal 1, while 1.6 turns into 0.016 and is
    // nearly black. A negative chroma counts as 0.
    EXPECT_EQ(rgb_of("62.8% 0.258 29.23"), rgb_of("0.628 0.258 29.23"));
    EXPECT_EQ(rgb_of("1.5 0.1 30"), rgb_of("1 0.1 30"));
    EXPECT_EQ(rgb_of("1.2 0.1 30"), rgb_of("1 0.1 30"));
    EXPECT_NE(rgb_of("1.6 0.1 30"), rgb_of("1 0.1 30"));
    EXPECT_EQ(rgb_of("0.5 -0.2 30"), rgb_of("0.5 0 30"));
}

TEST_F(ApplyColorText, EveryCacheFollowsTheClampedColor) {
    // A Lab color outside sRGB comes back as the Lab values of the clamped color.
    ASSERT_TRUE(apply_color_text(ColorFormat::LAB, "50, 127, 0", color));
    const std::string lab = make_value_text(ColorFormat::LAB, color);
    EXPECT_NE(lab, "50.00, 127.00, 0.00");
    // A second state is given only the clamped RGB. Equal texts show that the first one kept no
    // Lab values from the typed input.
    ColorState plain = ColorState::default_record();
    const Rgb rgb = color.current_rgb();
    plain.set_rgb(rgb.r, rgb.g, rgb.b);
    EXPECT_EQ(lab, make_value_text(ColorFormat::LAB, plain));
}

}  // namespace
