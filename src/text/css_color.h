// Reading a color written in CSS Color 4 syntax: hex, named colors,
// rgb()/rgba(), hsl()/hsla(), hwb(), lab(), lch(), oklab(), oklch() and
// color() in srgb, srgb-linear, xyz, xyz-d65 and xyz-d50.
#pragma once

#include <optional>
#include <string_view>

#include "text/color_text_parser.h"

// True when the text, trimmed, starts with the name of a CSS color function
// and "(" (any case, white space allowed between): such a text is meant as
// CSS.
bool names_css_function(std::string_view text);

// The sRGB color (channels clipped to 0..1 where the space reaches beyond
// sRGB) and alpha a CSS color text describes; the alpha is always set.
// Nothing when the text is not CSS color syntax.
std::optional<ParsedColor> parse_css_color(std::string_view text);
