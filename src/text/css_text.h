// The CSS form of a color in the formats that have one: rgb(), the hex
// label, hsl(), hwb(), lab() (D50, as CSS defines it), oklch() and
// color(xyz-d65 ...), each with "/ alpha" when the color is not opaque.
#pragma once

#include <optional>
#include <string>

#include "color/color_format.h"
#include "color/color_state.h"

// Nothing for a format without a CSS form (CMYK, HSB, GRAY, YUV, YPBPR, XYY,
// MUNSELL).
std::optional<std::string> make_css_text(ColorFormat format, const ColorState& color);
