// Reading typed or pasted color text in the terms of a color format.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "color/color_format.h"
#include "color/color_state.h"

// An sRGB color read from text. The channels may lie outside 0..1; the color
// record clamps them.
struct ParsedColor {
    float r = 0.0f, g = 0.0f, b = 0.0f;
    bool has_alpha = false;
    float alpha = 0.0f;
};

// A trimmed color text of this many bytes or more is never read.
inline constexpr std::size_t color_text_byte_limit = 97;

// "#RGB", "#RGBA", "#RRGGBB" or "#RRGGBBAA", any number of leading "#" (or
// none), either case; a pair may also be "+" and one digit.
std::optional<ParsedColor> parse_hex_color(std::string_view text);

// The decimal numbers of a text cut at commas, spaces and tabs: each piece
// gives the number its leading digits, "-" and "." spell, or nothing. Units
// after a number are ignored ("50%" is 50); exponents are not read.
std::vector<float> parse_number_list(std::string_view text);

// The color a text describes when read as `format`; a leading "#" reads hex
// whatever the format. Nothing when the text makes no sense.
std::optional<ParsedColor> read_color_text(ColorFormat format, std::string_view text);

// Sets the color (and the alpha, when the text has one) from the text; on
// false nothing has changed.
bool apply_color_text(ColorFormat format, std::string_view text, ColorState& color);
