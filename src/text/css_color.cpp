/*
 * Turns CSS color text into clipped sRGB and an alpha. parse_css_color trims the text and takes
 * one of three paths: hex digits, a function call or a single word. A call is cut into tokens, the
 * tokens are sorted into channels and alpha, and a reader for the color space converts the
 * channels to sRGB. Failure travels up as an empty optional at each stage, so a half-read color
 * never gets out. The final clipping waits until after conversion, because the wider spaces can
 * land outside 0..1.
 */
#include "text/css_color.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "color/convert.h"
#include "color/css_spaces.h"
#include "text/css_named_colors.h"

namespace {

constexpr double pi = 3.14159265358979323846;

// Plain comparisons keep these three tests independent of the locale and defined for negative char
// values, unlike the <cctype> functions.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::string_view trim(std::string_view text) {
    while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
    // Still a view into the caller's buffer, so it must not outlive that text; a text of white
    // space alone comes back empty.
    return text;
}

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        // Only ASCII letters change; the bytes of a UTF-8 sequence pass through untouched.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// One component of a function's arguments, or a separator.
struct Token {
    // The keyword "none" has a kind of its own, so a token left as ident is either the space name
    // of color() or an error.
    enum class Kind { number, percent, dimension, none, ident, comma, slash } kind;
    double value = 0.0;
    std::string unit;  // lower case; the name of an ident
};

// A CSS number at the front of the text: sign, digits with an optional
// fraction (or a fraction alone), an optional exponent. Its length, or 0.
std::size_t number_length(std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < text.size() && is_digit(text[i])) ++i, ++digits;
    // The dot counts only with a digit behind it: "5." ends after the 5, and tokenize then rejects
    // the stray dot.
    if (i + 1 < text.size() && text[i] == '.' && is_digit(text[i + 1])) {
        ++i;
        while (i < text.size() && is_digit(text[i])) ++i, ++digits;
    }
    // A lone sign ends here with no digits, so "-" can still begin an identifier.
    if (digits == 0) return 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        // A second index looks ahead, so the e is taken only when digits follow: "1e3" has length
        // 3, but "1em" has length 1 and leaves "em" as the unit.
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        if (j < text.size() && is_digit(text[j])) {
            while (j < text.size() && is_digit(text[j])) ++j;
            i = j;
        }
    }
    return i;
}

// The arguments between the parentheses as tokens; nothing when a piece is
// not a CSS number, percentage, dimension, identifier, comma or slash, or a
// number is beyond the double range.
std::optional<std::vector<Token>> tokenize(std::string_view text) {
    std::vector<Token> tokens;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (is_space(c)) {
            ++i;
            continue;
        }
        if (c == ',' || c == '/') {
            tokens.push_back(Token{c == ',' ? Token::Kind::comma : Token::Kind::slash, 0.0, {}});
            ++i;
            continue;
        }
        const std::string_view rest = text.substr(i);
        // Numbers are tried before identifiers because both may begin with "-": "-5" has to become
        // a number.
        if (const std::size_t length = number_length(rest); length > 0) {
            Token token{Token::Kind::number, 0.0, {}};
            std::string_view digits = rest.substr(0, length);
            // from_chars accepts a leading minus but not a plus.
            if (digits.front() == '+') digits.remove_prefix(1);
            const auto parsed =
                std::from_chars(digits.data(), digits.data() + digits.size(), token.value);
            if (parsed.ec != std::errc() || !std::isfinite(token.value)) return std::nullopt;
            i += length;
            // The percent sign or unit must touch the number. In "50 %" the space ends the token,
            // and the lone "%" then fails the whole text.
            if (i < text.size() && text[i] == '%') {
                token.kind = Token::Kind::percent;
                ++i;
            } else if (i < text.size() && is_letter(text[i])) {
                const std::size_t start = i;
                while (i < text.size() && is_letter(text[i])) ++i;
                token.kind = Token::Kind::dimension;
                token.unit = lower(text.substr(start, i - start));
            }
            // No space is needed before the next token: "1-2" gives 1 and then -2.
            tokens.push_back(std::move(token));
            continue;
        }
        if (is_letter(c) || c == '-') {
            const std::size_t start = i;
            // Digits and hyphens belong to the name, which keeps "xyz-d65" in one piece.
            while (i < text.size() && (is_letter(text[i]) || is_digit(text[i]) || text[i] == '-')) {
                ++i;
            }
            Token token{Token::Kind::ident, 0.0, {}};
            token.unit = lower(text.substr(start, i - start));
            if (token.unit == "none") token.kind = Token::Kind::none;
            tokens.push_back(std::move(token));
            continue;
        }
        // Parentheses land here too, so a nested call such as calc() makes the whole text
        // unreadable.
        return std::nullopt;
    }
    return tokens;
}

// The components of a call: three channels and the alpha, if any.
struct Components {
    // Holds exactly three tokens once split_components succeeds; the readers index 0 to 2 without
    // checking.
    std::vector<Token> channels;
    std::optional<Token> alpha;
    bool legacy = false;  // comma-separated
};

// "a b c [/ alpha]" or, where allowed, "a, b, c[, alpha]".
std::optional<Components> split_components(const std::vector<Token>& tokens, bool legacy_allowed) {
    Components out;
    // One comma anywhere commits the whole call to the legacy form, so the two styles cannot be
    // mixed.
    const bool has_comma = std::any_of(tokens.begin(), tokens.end(), [](const Token& t) {
        return t.kind == Token::Kind::comma;
    });
    if (has_comma) {
        if (!legacy_allowed) return std::nullopt;
        out.legacy = true;
        // Values at even positions, commas at odd ones.
        if (tokens.size() != 5 && tokens.size() != 7) return std::nullopt;
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            const bool comma = tokens[i].kind == Token::Kind::comma;
            // Catches misplaced separators that the count lets through: "1,,2 3" has five tokens,
            // but the one at index 2 is a comma.
            if (comma != (i % 2 == 1)) return std::nullopt;
            // Neither a slash nor "none" exists in the comma form; the alpha there is simply a
            // fourth value.
            if (!comma && (tokens[i].kind == Token::Kind::slash ||
                           tokens[i].kind == Token::Kind::none ||
                           tokens[i].kind == Token::Kind::ident)) {
                return std::nullopt;
            }
        }
        for (std::size_t i = 0; i < 5; i += 2) out.channels.push_back(tokens[i]);
        if (tokens.size() == 7) out.alpha = tokens[6];
        return out;
    }
    std::size_t i = 0;
    // Stops at the first slash, so i afterwards tells whether an alpha follows. Dimensions are let
    // through, since only the reader knows which channel may be an angle.
    for (; i < tokens.size() && tokens[i].kind != Token::Kind::slash; ++i) {
        if (tokens[i].kind == Token::Kind::ident) return std::nullopt;
        out.channels.push_back(tokens[i]);
    }
    if (out.channels.size() != 3) return std::nullopt;
    if (i < tokens.size()) {
        // Exactly one token may follow the slash: "1 2 3 / 0.5" has five tokens with the slash at
        // index 3, and 3 + 2 is 5.
        if (tokens.size() != i + 2 || tokens[i + 1].kind == Token::Kind::ident ||
            tokens[i + 1].kind == Token::Kind::slash) {
            return std::nullopt;
        }
        out.alpha = tokens[i + 1];
    }
    return out;
}

double clamp(double x, double low, double high) { return std::min(std::max(x, low), high); }

// A number, or a percentage where 100% is `full`; "none" is 0. Nothing for
// any other kind of token.
std::optional<double> number_or_percent(const Token& t, double full) {
    switch (t.kind) {
    case Token::Kind::number: return t.value;
    // With full at 255, "50%" becomes 127.5, while the plain number 50 stays 50.
    case Token::Kind::percent: return t.value / 100.0 * full;
    case Token::Kind::none: return 0.0;
    // A dimension ends here, so "10deg" is refused wherever a plain amount is expected.
    default: return std::nullopt;
    }
}

// Degrees of a hue: a number is degrees, or an angle in deg, grad, rad or turn.
std::optional<double> hue_degrees(const Token& t) {
    if (t.kind == Token::Kind::number) return t.value;
    if (t.kind == Token::Kind::none) return 0.0;
    // A percentage is no hue and fails here.
    if (t.kind != Token::Kind::dimension) return std::nullopt;
    if (t.unit == "deg") return t.value;
    // A full turn is 400 grad, so 100 grad is 90 degrees.
    if (t.unit == "grad") return t.value * 0.9;
    if (t.unit == "rad") return t.value * 180.0 / pi;
    // Angles are not wrapped into one turn: "2turn" goes on as 720, and negative hues stay
    // negative.
    if (t.unit == "turn") return t.value * 360.0;
    return std::nullopt;
}

std::optional<double> alpha_of(const std::optional<Token>& alpha) {
    // A missing alpha means opaque, whereas an alpha written as "none" is read as 0, fully
    // transparent.
    if (!alpha) return 1.0;
    const std::optional<double> value = number_or_percent(*alpha, 1.0);
    if (!value) return std::nullopt;
    return clamp(*value, 0.0, 1.0);
}

// Three values read by number_or_percent with these scales for 100%.
std::optional<std::array<double, 3>> three_values(const Components& c, double full0, double full1,
                                                  double full2) {
    const std::optional<double> v0 = number_or_percent(c.channels[0], full0);
    const std::optional<double> v1 = number_or_percent(c.channels[1], full1);
    const std::optional<double> v2 = number_or_percent(c.channels[2], full2);
    if (!v0 || !v1 || !v2) return std::nullopt;
    return std::array<double, 3>{*v0, *v1, *v2};
}

Rgb rgb_of(double r, double g, double b) {
    return {static_cast<float>(r), static_cast<float>(g), static_cast<float>(b)};
}

std::optional<Rgb> read_rgb(const Components& c) {
    // Only the comma form is this strict; "rgb(50% 128 none)" passes on to the shared reading
    // below.
    if (c.legacy) {
        // The legacy form takes three numbers or three percentages, not a mix.
        const Token::Kind kind = c.channels[0].kind;
        for (const Token& t : c.channels) {
            if (t.kind != kind || (kind != Token::Kind::number && kind != Token::Kind::percent)) {
                return std::nullopt;
            }
        }
    }
    const auto v = three_values(c, 255.0, 255.0, 255.0);
    if (!v) return std::nullopt;
    // Percentages were scaled to 0..255 first, so both kinds share one division: 50% is 127.5 and
    // then 0.5.
    return rgb_of(clamp((*v)[0], 0.0, 255.0) / 255.0, clamp((*v)[1], 0.0, 255.0) / 255.0,
                  clamp((*v)[2], 0.0, 255.0) / 255.0);
}

// hsl() and hwb(): a hue and two values where 100% (or the number 100) is 1.
std::optional<Rgb> read_hue_pair(const Components& c, bool hwb) {
    const std::optional<double> hue = hue_degrees(c.channels[0]);
    if (!hue) return std::nullopt;
    // With commas, both values must carry a percent sign; the space-separated form also takes
    // plain numbers, so 50 and 50% mean the same. hwb() never arrives here as legacy, because its
    // commas were already refused.
    if (c.legacy && (c.channels[1].kind != Token::Kind::percent ||
                     c.channels[2].kind != Token::Kind::percent)) {
        return std::nullopt;
    }
    const std::optional<double> first = number_or_percent(c.channels[1], 100.0);
    const std::optional<double> second = number_or_percent(c.channels[2], 100.0);
    if (!first || !second) return std::nullopt;
    const float h = static_cast<float>(*hue);
    const float x = static_cast<float>(clamp(*first, 0.0, 100.0) / 100.0);
    const float y = static_cast<float>(clamp(*second, 0.0, 100.0) / 100.0);
    return hwb ? hwb_to_rgb(h, x, y) : hsl_to_rgb(h, x, y);
}

// sRGB of a D50 Lab or an OKLab color.
Rgb lab_like_to_rgb(bool ok, double l, double a, double b) {
    // OKLab converts straight to linear light. Lab is relative to a D50 white and sRGB to D65, so
    // that path goes through XYZ with the white point adapted.
    if (ok) return linear_to_rgb(oklab_to_linear(l, a, b));
    return linear_to_rgb(css_xyz_to_linear(lab_d50_to_xyz_d65(l, a, b)));
}

std::optional<Rgb> read_lab(const Components& c, bool ok) {
    const double l_full = ok ? 1.0 : 100.0;
    // What 100% means depends on the space: "oklab(50% 50% 0)" reads as 0.5, 0.2, 0, while the
    // same text in lab() reads as 50, 62.5, 0.
    const double ab_full = ok ? 0.4 : 125.0;
    const auto v = three_values(c, l_full, ab_full, ab_full);
    if (!v) return std::nullopt;
    // Only the lightness has fixed limits; a and b may be any size, and the excess is clipped once
    // the color is sRGB.
    return lab_like_to_rgb(ok, clamp((*v)[0], 0.0, l_full), (*v)[1], (*v)[2]);
}

std::optional<Rgb> read_lch(const Components& c, bool ok) {
    const double l_full = ok ? 1.0 : 100.0;
    const double c_full = ok ? 0.4 : 150.0;
    const std::optional<double> l = number_or_percent(c.channels[0], l_full);
    const std::optional<double> chroma = number_or_percent(c.channels[1], c_full);
    const std::optional<double> hue = hue_degrees(c.channels[2]);
    if (!l || !chroma || !hue) return std::nullopt;
    const double radians = *hue * pi / 180.0;
    // A negative chroma would point to the opposite hue, so it is cut to 0, which is a gray.
    const double cc = std::max(*chroma, 0.0);
    // Polar to rectangular: a chroma of 0.2 at 90 degrees gives an a of about 0 and a b of about
    // 0.2.
    return lab_like_to_rgb(ok, clamp(*l, 0.0, l_full), cc * std::cos(radians),
                           cc * std::sin(radians));
}

// color(space c1 c2 c3 [/ alpha]); 100% is 1 in every space.
std::optional<ParsedColor> read_color_function(std::vector<Token> tokens) {
    if (tokens.empty() || tokens.front().kind != Token::Kind::ident) return std::nullopt;
    // A copy, not a reference, because the erase below overwrites or destroys the first token.
    const std::string space = tokens.front().unit;
    tokens.erase(tokens.begin());
    // The name has to be gone by now, since split_components refuses identifiers. Commas are not
    // allowed in color().
    const std::optional<Components> c = split_components(tokens, false);
    if (!c) return std::nullopt;
    const auto v = three_values(*c, 1.0, 1.0, 1.0);
    const std::optional<double> alpha = alpha_of(c->alpha);
    if (!v || !alpha) return std::nullopt;
    const auto [x, y, z] = *v;
    Rgb rgb;
    if (space == "srgb") {
        rgb = rgb_of(x, y, z);
    } else if (space == "srgb-linear") {
        rgb = linear_to_rgb({x, y, z});
    } else if (space == "xyz" || space == "xyz-d65") {
        rgb = linear_to_rgb(css_xyz_to_linear({x, y, z}));
    } else if (space == "xyz-d50") {
        rgb = linear_to_rgb(css_xyz_to_linear(xyz_d50_to_d65({x, y, z})));
    } else {
        // Any other space name, display-p3 for example, makes the text unreadable, even when its
        // numbers are fine.
        return std::nullopt;
    }
    return ParsedColor{rgb.r, rgb.g, rgb.b, true, static_cast<float>(*alpha)};
}

// Keep this list in step with read_function: a name added here without a branch there would fall
// into the last else and be read as lch().
constexpr std::string_view function_names[] = {"rgb", "rgba", "hsl",   "hsla",  "hwb",
                                                "lab", "lch",  "oklab", "oklch", "color"};

// The lower-case function name before "(", if the text starts with one;
// `loose` allows white space between them, which CSS does not.
std::optional<std::string> function_name(std::string_view text, bool loose = false) {
    const std::size_t open = text.find('(');
    if (open == std::string_view::npos) return std::nullopt;
    const std::string_view before = text.substr(0, open);
    // Unless loose is set, a space stays in the name, so "rgb (1 2 3)" yields "rgb " and matches
    // nothing.
    const std::string name = lower(loose ? trim(before) : before);
    for (std::string_view known : function_names) {
        if (name == known) return name;
    }
    return std::nullopt;
}

std::optional<ParsedColor> read_function(const std::string& name, std::string_view text) {
    // CSS closes a call left open at the end of the text.
    std::string_view inside = text.substr(text.find('(') + 1);
    // Only one closing parenthesis at the very end is dropped. In "rgb(1 2 3) x" it stays inside,
    // and tokenize rejects it.
    if (!inside.empty() && inside.back() == ')') inside.remove_suffix(1);
    std::optional<std::vector<Token>> tokens = tokenize(inside);
    if (!tokens) return std::nullopt;
    // color() branches off before the split because its first token is a name, not a channel.
    if (name == "color") return read_color_function(std::move(*tokens));

    const bool legacy_allowed = name == "rgb" || name == "rgba" || name == "hsl" || name == "hsla";
    const std::optional<Components> c = split_components(*tokens, legacy_allowed);
    if (!c) return std::nullopt;
    std::optional<Rgb> rgb;
    if (name == "rgb" || name == "rgba") {
        rgb = read_rgb(*c);
    } else if (name == "hsl" || name == "hsla") {
        rgb = read_hue_pair(*c, false);
    } else if (name == "hwb") {
        rgb = read_hue_pair(*c, true);
    } else if (name == "lab" || name == "oklab") {
        rgb = read_lab(*c, name == "oklab");
    } else {
        // Takes both lch and oklch, the only names left at this point.
        rgb = read_lch(*c, name == "oklch");
    }
    const std::optional<double> alpha = alpha_of(c->alpha);
    if (!rgb || !alpha) return std::nullopt;
    return ParsedColor{rgb->r, rgb->g, rgb->b, true, static_cast<float>(*alpha)};
}

int hex_value(char c) {
    if (is_digit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // Negative, so a caller can tell a bad character from the digit 0.
    return -1;
}

// "#" and exactly 3, 4, 6 or 8 hex digits.
std::optional<ParsedColor> read_hex(std::string_view digits) {
    const std::size_t n = digits.size();
    if (n != 3 && n != 4 && n != 6 && n != 8) return std::nullopt;
    const bool short_form = n <= 4;
    // The alpha starts at 255, so the forms with 3 or 6 digits come out opaque.
    int bytes[4] = {0, 0, 0, 255};
    for (std::size_t i = 0; i < (short_form ? n : n / 2); ++i) {
        // In the short form high and low are the same digit, which doubles it: F is 15 * 16 + 15 =
        // 255, so "#F80" equals "#FF8800".
        const int high = hex_value(digits[short_form ? i : 2 * i]);
        const int low = hex_value(digits[short_form ? i : 2 * i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes[i] = high * 16 + low;
    }
    return ParsedColor{static_cast<float>(bytes[0] / 255.0), static_cast<float>(bytes[1] / 255.0),
                       static_cast<float>(bytes[2] / 255.0), true,
                       static_cast<float>(bytes[3] / 255.0)};
}

}  // namespace

bool names_css_function(std::string_view text) {
    // Looser than parse_css_color, which wants the parenthesis right after the name: "rgb (1 2 3)"
    // is true here but does not parse.
    return function_name(trim(text), true).has_value();
}

std::optional<ParsedColor> parse_css_color(std::string_view text) {
    text = trim(text);
    if (text.empty()) return std::nullopt;
    std::optional<ParsedColor> color;
    if (text.front() == '#') {
        color = read_hex(text.substr(1));
    } else if (const std::optional<std::string> name = function_name(text)) {
        color = read_function(*name, text);
    } else {
        const std::string word = lower(text);
        if (word == "transparent") return ParsedColor{0.0f, 0.0f, 0.0f, true, 0.0f};
        if (const std::optional<Rgb8> named = css_named_color(word)) {
            // Returned at once, because bytes divided by 255 already lie within 0..1.
            return ParsedColor{named->r / 255.0f, named->g / 255.0f, named->b / 255.0f, true, 1.0f};
        }
    }
    // Finite input can still end as NaN: an oklch() hue of 1e308turn overflows to infinity, and
    // its cosine is NaN. std::clamp would pass NaN through, so this test must come before the
    // clipping.
    if (!color || std::isnan(color->r) || std::isnan(color->g) || std::isnan(color->b)) {
        return std::nullopt;
    }
    color->r = std::clamp(color->r, 0.0f, 1.0f);
    color->g = std::clamp(color->g, 0.0f, 1.0f);
    color->b = std::clamp(color->b, 0.0f, 1.0f);
    return color;
}
