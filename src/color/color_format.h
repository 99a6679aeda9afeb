// The fifteen color formats, in catalogue order. Their names live with the
// color text code; the color model only needs the numbers.
#pragma once

#include <cstdint>

enum class ColorFormat : uint8_t {
    RGBA = 0,
    HEX = 1,
    HSL = 2,
    HSLA = 3,
    HSB = 4,
    CMYK = 5,
    HWB = 6,
    OKLCH = 7,
    LAB = 8,
    GRAY = 9,
    YUV = 10,
    YPBPR = 11,
    XYZ = 12,
    XYY = 13,
    MUNSELL = 14,
};

inline constexpr int color_format_count = 15;
