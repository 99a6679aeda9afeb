/*
 * Flattens a translucent foreground, measures the contrast of two opaque colors from their
 * linear-light luminances, and grades the ratio. contrast_ratio takes no alpha, so composite_over
 * has to run first.
 */
#include "color/contrast.h"

#include <algorithm>
#include <cmath>

namespace {

// WCAG 2.1 writes the sRGB curve with 0.03928 as its knee; for 8-bit inputs
// that gives the same values as 0.04045.
double linear_channel(uint8_t byte) {
    const double c = byte / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

uint8_t blend(uint8_t fg, uint8_t bg, double a) {
    // For a in 0..1 the mix lies between the two bytes, so the cast cannot overflow.
    return static_cast<uint8_t>(std::lround(a * fg + (1.0 - a) * bg));
}

}  // namespace

double relative_luminance(const Rgb8& c) {
    return 0.2126 * linear_channel(c.r) + 0.7152 * linear_channel(c.g) +
           0.0722 * linear_channel(c.b);
}

Rgb8 composite_over(const Rgba8& fg, const Rgb8& bg) {
    const double a = fg.a / 255.0;
    return {blend(fg.r, bg.r, a), blend(fg.g, bg.g, a), blend(fg.b, bg.b, a)};
}

double contrast_ratio(const Rgb8& a, const Rgb8& b) {
    const double la = relative_luminance(a);
    const double lb = relative_luminance(b);
    // Sorting the luminances makes the argument order irrelevant; black and white give 1.05 / 0.05
    // = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

ContrastLevel contrast_level(double ratio) {
    // Tested from the strictest threshold down, so the first match is the highest level.
    if (ratio >= 7.0) return ContrastLevel::aaa;
    if (ratio >= 4.5) return ContrastLevel::aa;
    if (ratio >= 3.0) return ContrastLevel::aa_large;
    return ContrastLevel::fail;
}
