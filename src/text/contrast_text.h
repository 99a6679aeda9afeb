// The swatch tooltip's contrast line: "Contrast 4.52 : 1 (AA)".
#pragma once

#include <string>

#include "color/convert.h"

// The new color (composited over the current one when translucent) against
// the current color, whose own alpha is not looked at: what lies under it
// is unknown, and the swatch shows it over a checkerboard.
std::string make_contrast_text(const Rgba8& new_color, const Rgba8& current);
