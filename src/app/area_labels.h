// Texts and label colors of the color area's overlays.
#pragma once

#include <string>

#include "color/color_format.h"
#include "color/convert.h"

struct ColorState;

// Black on light area colors, white on dark ones; `strength` is the label's
// alpha on dark (black labels take 0.85 of it).
Rgba contrast_label_color(const Rgb& under, float strength);

// The label color over the CMYK or HWB plane at a fraction point of the area
// (x to the right, y downwards), for the held coordinates of the color. With
// dimming on, the HWB corner beyond whiteness + blackness 1 counts as dark.
Rgba grid_label_color(ColorFormat format, const ColorState& color, float fx, float fy,
                      float strength, bool dimming);

// "{:+.1}": one decimal, with a "+" before a positive value.
std::string signed_axis_label(float value);

// The Munsell ring's centre: the hue's step and family, and value / chroma.
struct MunsellCentreTexts {
    std::string hue;
    std::string value_chroma;
};
MunsellCentreTexts munsell_centre_texts(const ColorState& color);
