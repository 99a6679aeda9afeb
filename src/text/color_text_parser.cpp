/*
 * Turns color text into red, green and blue with an optional alpha and applies it to a ColorState.
 * read_color_text strips the wrapping, then hands hex text to parse_hex_color and the rest to
 * read_numbers, which takes its values from parse_number_list and converts them by format. Many
 * out-of-range numbers are clamped instead of refused, while too few numbers, a bad hex digit or a
 * NaN result give no color. apply_color_text touches the state only after the whole text has been
 * read.
 */
#include "text/color_text_parser.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "color/convert.h"
#include "color/munsell.h"

namespace {

constexpr float byte_scale = 255.0f;
constexpr float percent_scale = 100.0f;
// An OKLCH lightness above this is read as a percentage.
constexpr float oklch_percent_above = 1.5f;
constexpr float lab_l_max = 100.0f;
constexpr float lab_ab_min = -128.0f;
constexpr float lab_ab_max = 127.0f;
constexpr float munsell_hue_max = 100.0f;
constexpr float munsell_value_max = 10.0f;
constexpr float munsell_chroma_max = 30.0f;

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
    return text;
}

bool has_non_ascii(std::string_view text) {
    // char may be signed, where a byte such as 0xC3 is negative and would pass as ASCII without
    // the cast.
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) > 0x7F; });
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Two hex digits, or "+" and one digit; -1 for anything else.
int hex_pair(char first, char second) {
    // The second character must be a digit in either form: "1F" gives 31, "+7" gives 7, "7+" gives
    // -1.
    const int low = hex_digit(second);
    if (low < 0) return -1;
    if (first == '+') return low;
    const int high = hex_digit(first);
    return high < 0 ? -1 : high * 16 + low;
}

bool is_number_char(char c) { return (c >= '0' && c <= '9') || c == '-' || c == '.'; }

// An optional "-", then digits with at most one ".", at least one digit.
bool is_decimal(std::string_view text) {
    if (!text.empty() && text.front() == '-') text.remove_prefix(1);
    int digits = 0;
    int points = 0;
    for (char c : text) {
        if (c == '.') {
            if (++points > 1) return false;
        } else if (c >= '0' && c <= '9') {
            ++digits;
        } else {
            return false;
        }
    }
    // "5." and ".5" pass; "-", "." and an empty text have no digit and fail.
    return digits > 0;
}

// The nearest float to a well-formed decimal; beyond the float range that
// is an infinity, below it a zero, each with the text's sign.
float decimal_to_float(std::string_view text) {
    float value = 0.0f;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value,
                                        std::chars_format::fixed);
    // from_chars ignores the locale. Out of range it leaves value unchanged, so the lines below
    // work out the result from the text.
    if (result.ec == std::errc()) return value;
    const bool negative = text.front() == '-';
    if (negative) text.remove_prefix(1);
    const std::string_view whole = text.substr(0, text.find('.'));
    // The number is known to be out of range here, so a nonzero digit before the point means too
    // large, and none means too close to zero.
    const bool large = whole.find_first_not_of('0') != std::string_view::npos;
    const float magnitude = large ? std::numeric_limits<float>::infinity() : 0.0f;
    return negative ? -magnitude : magnitude;
}

float clamp(float x, float low, float high) { return std::min(std::max(x, low), high); }
float positive_or_zero(float x) { return x > 0.0f ? x : 0.0f; }

ParsedColor color_of(const Rgb& rgb) { return {rgb.r, rgb.g, rgb.b, false, 0.0f}; }

// On the 255 scale, 300 gives 1 and -5 gives 0; an infinity ends at the nearer bound too.
float unit(float x, float scale) { return clamp(x, 0.0f, scale) / scale; }

// The 4th number, when there is one, is the alpha on a 0..scale scale.
ParsedColor with_alpha(ParsedColor color, const std::vector<float>& n, float scale) {
    // A fifth number and later ones are ignored. On the 255 scale an alpha of 51 becomes 0.2, on
    // the 1 scale it is clamped to 1.
    if (n.size() >= 4) {
        color.has_alpha = true;
        color.alpha = clamp(n[3], 0.0f, scale) / scale;
    }
    return color;
}

std::optional<ParsedColor> read_numbers(ColorFormat format, std::string_view text) {
    const std::vector<float> n = parse_number_list(text);
    const std::size_t needed = format == ColorFormat::GRAY   ? 1
                               : format == ColorFormat::CMYK ? 4
                                                             : 3;
    // The cases below index n directly and rely on this check.
    if (n.size() < needed) return std::nullopt;
    const auto percent = [&](std::size_t i) { return unit(n[i], percent_scale); };
    switch (format) {
    case ColorFormat::HEX:  // read by parse_hex_color, never by numbers
        return std::nullopt;
    case ColorFormat::RGBA: {
        const ParsedColor color{unit(n[0], byte_scale), unit(n[1], byte_scale),
                                unit(n[2], byte_scale)};
        return with_alpha(color, n, byte_scale);
    }
    case ColorFormat::HSL:
    case ColorFormat::HSLA:
        // The hue is passed on unclamped, while the two percentages are brought to 0..1.
        return with_alpha(color_of(hsl_to_rgb(n[0], percent(1), percent(2))), n, 1.0f);
    case ColorFormat::HSB:
        return with_alpha(color_of(hsv_to_rgb(n[0], percent(1), percent(2))), n, 1.0f);
    case ColorFormat::CMYK:
        // All four numbers belong to the color, so this format carries no alpha.
        return color_of(cmyk_to_rgb(percent(0), percent(1), percent(2), percent(3)));
    case ColorFormat::HWB:
        return color_of(hwb_to_rgb(n[0], percent(1), percent(2)));
    case ColorFormat::OKLCH: {
        // 70 is taken as 70 percent and becomes 0.7, 0.7 stays as it is, and 1.2 counts as a
        // fraction that the next line clamps to 1.
        float lightness = n[0] > oklch_percent_above ? n[0] / percent_scale : n[0];
        lightness = clamp(lightness, 0.0f, 1.0f);
        return color_of(oklch_to_rgb(lightness, positive_or_zero(n[1]), n[2]));
    }
    case ColorFormat::LAB:
        return color_of(lab_to_rgb(clamp(n[0], 0.0f, lab_l_max),
                                   clamp(n[1], lab_ab_min, lab_ab_max),
                                   clamp(n[2], lab_ab_min, lab_ab_max)));
    case ColorFormat::GRAY: {
        const float level = unit(n[0], byte_scale);
        return ParsedColor{level, level, level};
    }
    case ColorFormat::YUV:
        // Only the first number is bounded; the other two may be negative and go on unchanged.
        return with_alpha(color_of(yuv_to_rgb(clamp(n[0], 0.0f, 1.0f), n[1], n[2])), n, 1.0f);
    case ColorFormat::YPBPR:
        return with_alpha(color_of(ypbpr_to_rgb(clamp(n[0], 0.0f, 1.0f), n[1], n[2])), n, 1.0f);
    case ColorFormat::XYZ:
        return with_alpha(color_of(xyz_to_rgb(positive_or_zero(n[0]), clamp(n[1], 0.0f, 1.0f),
                                              positive_or_zero(n[2]))),
                          n, 1.0f);
    case ColorFormat::XYY: {
        // The usual step from xyY to XYZ divides by y, so zero or less has no color.
        if (!(n[1] > 0.0f)) return std::nullopt;
        const Xyz xyz = xyy_to_xyz(positive_or_zero(n[0]), n[1], clamp(n[2], 0.0f, 1.0f));
        return with_alpha(color_of(xyz_to_rgb(xyz.x, xyz.y, xyz.z)), n, 1.0f);
    }
    case ColorFormat::MUNSELL:
        return color_of(munsell_to_rgb(clamp(n[0], 0.0f, munsell_hue_max),
                                       clamp(n[1], 0.0f, munsell_value_max),
                                       clamp(n[2], 0.0f, munsell_chroma_max)));
    }
    // Reached only by a format value that no case names.
    return std::nullopt;
}

}  // namespace

std::optional<ParsedColor> parse_hex_color(std::string_view text) {
    text = trim(text);
    while (!text.empty() && text.front() == '#') text.remove_prefix(1);
    if (has_non_ascii(text)) return std::nullopt;

    char digits[8];
    std::size_t count = 0;
    // The short forms double each digit: "F80" becomes "FF8800". A "+" fails here, because doubled
    // it also lands in the second place of its pair.
    if (text.size() == 3 || text.size() == 4) {
        for (char c : text) {
            digits[count++] = c;
            digits[count++] = c;
        }
    } else if (text.size() == 6 || text.size() == 8) {
        for (char c : text) digits[count++] = c;
    } else {
        return std::nullopt;
    }

    int bytes[4] = {0, 0, 0, 0};
    // count is 6 or 8 here, so three or four bytes are filled.
    for (std::size_t i = 0; i < count / 2; ++i) {
        bytes[i] = hex_pair(digits[2 * i], digits[2 * i + 1]);
        if (bytes[i] < 0) return std::nullopt;
    }
    ParsedColor color;
    color.r = static_cast<float>(bytes[0]) / byte_scale;
    color.g = static_cast<float>(bytes[1]) / byte_scale;
    color.b = static_cast<float>(bytes[2]) / byte_scale;
    if (count == 8) {
        color.has_alpha = true;
        color.alpha = static_cast<float>(bytes[3]) / byte_scale;
    }
    return color;
}

std::vector<float> parse_number_list(std::string_view text) {
    std::vector<float> numbers;
    std::size_t start = 0;
    // With "<=" an empty last piece is still visited; start then becomes size + 1 and the loop
    // ends. Empty pieces, as between the comma and the space in "255, 10", hold no digit and add
    // nothing.
    while (start <= text.size()) {
        std::size_t end = text.find_first_of(", \t", start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view piece = text.substr(start, end - start);
        std::size_t length = 0;
        while (length < piece.size() && is_number_char(piece[length])) ++length;
        // Only the leading number characters count: "50%" gives 50 and "120deg" gives 120. A
        // malformed prefix such as "1-2" drops the whole piece.
        const std::string_view prefix = piece.substr(0, length);
        if (is_decimal(prefix)) numbers.push_back(decimal_to_float(prefix));
        start = end + 1;
    }
    return numbers;
}

std::optional<ParsedColor> read_color_text(ColorFormat format, std::string_view text) {
    text = trim(text);
    if (has_non_ascii(text) || text.size() >= color_text_byte_limit) return std::nullopt;
    // Whatever comes before "(" (usually a format name) plays no part.
    if (const std::size_t open = text.find('('); open != std::string_view::npos) {
        // "rgb(1, 2, 3)" leaves "1, 2, 3)", and the loop below takes off the closing parenthesis.
        text.remove_prefix(open + 1);
    }
    while (!text.empty() && text.back() == ')') text.remove_suffix(1);
    // Trimmed again because spaces inside the parentheses are now at the ends, and the test for
    // "#" looks at the first character.
    text = trim(text);

    // A leading "#" wins over the chosen format.
    const bool hex = format == ColorFormat::HEX || (!text.empty() && text.front() == '#');
    std::optional<ParsedColor> color = hex ? parse_hex_color(text) : read_numbers(format, text);
    // Infinite inputs can make a conversion produce NaN; such a text has no color.
    if (color && (std::isnan(color->r) || std::isnan(color->g) || std::isnan(color->b) ||
                  std::isnan(color->alpha))) {
        return std::nullopt;
    }
    return color;
}

bool apply_color_text(ColorFormat format, std::string_view text, ColorState& color) {
    const std::optional<ParsedColor> parsed = read_color_text(format, text);
    // Returns before anything is set, so a text that cannot be read leaves the color as it was.
    if (!parsed) return false;
    color.set_rgb(parsed->r, parsed->g, parsed->b);
    // Without an alpha in the text the current one stays.
    if (parsed->has_alpha) color.alpha = parsed->alpha;
    return true;
}
