// The catalogue of color formats: each format's one name, used for display
// and storage alike.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "color/color_format.h"

// Every format in catalogue order (the order of the format menu).
inline constexpr std::array<ColorFormat, color_format_count> all_formats = {
    ColorFormat::RGBA, ColorFormat::HEX,   ColorFormat::HSL,   ColorFormat::HSLA,
    ColorFormat::HSB,  ColorFormat::CMYK,  ColorFormat::HWB,   ColorFormat::OKLCH,
    ColorFormat::LAB,  ColorFormat::GRAY,  ColorFormat::YUV,   ColorFormat::YPBPR,
    ColorFormat::XYZ,  ColorFormat::XYY,   ColorFormat::MUNSELL};

inline constexpr ColorFormat default_format = ColorFormat::RGBA;

// "RGBA", "HEX", ... ; an out-of-range value gives an empty name.
std::string_view format_name(ColorFormat format);

// The format whose name equals `name` byte for byte, or nothing.
std::optional<ColorFormat> format_from_name(std::string_view name);
