// Munsell coordinates as a fixed remapping of HSV: hue number 0..100 (HSV hue
// / 3.6), value 0..10 (10 x HSV value) and chroma 0..30, a monotonic function
// of HSV saturation capped at 30. No renotation data; 32-bit arithmetic.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "color/convert.h"

inline constexpr float munsell_max_chroma = 30.0f;
// HSV degrees per Munsell hue step.
inline constexpr float munsell_hue_degrees = 3.6f;

struct Munsell {
    float hue, value, chroma;
};

// The part of a hue's name: step within the family (above 0, up to 10) and
// the family index into munsell_family_names.
struct MunsellDesignation {
    float step;
    int family;
};

inline constexpr std::array<std::string_view, 10> munsell_family_names = {
    "R", "YR", "Y", "GY", "G", "BG", "B", "PB", "P", "RP"};

Munsell rgb_to_munsell(float r, float g, float b);

// The HSV saturation and value of a Munsell value and chroma; the hue maps
// to the HSV hue alone (hue x munsell_hue_degrees).
struct MunsellSaturationValue {
    float saturation, value;
};
MunsellSaturationValue munsell_saturation_value(float value, float chroma);
// Within 0..1; the hue wraps, value and chroma are clamped to their ranges.
Rgb munsell_to_rgb(float hue, float value, float chroma);

// A hue on a family boundary is step 10 of the family before it (0 is 10 RP).
MunsellDesignation munsell_designation(float hue);

// "{:.1}{}" of step and family name, for example "6.9BG".
std::string munsell_hue_text(float hue);
// "{:.1} / {:.1}" of value and chroma, for example "9.5 / 30.0".
std::string munsell_value_chroma_text(float value, float chroma);
