// Which colors are displayable, how out-of-range pixels are drawn when the
// user asked to dim them, and the colors of the chromaticity chart with its
// spectral locus.
#pragma once

#include <array>
#include <cstdint>

#include "color/convert.h"
#include "color/spectral_locus.h"

struct Chromaticity {
    double x, y;
};

// The D65 white point of the chart.
inline constexpr Chromaticity chart_white = {0.3127, 0.329};

// The pixel of a color 0..1: plain 8-bit channels, or the dimmed ones when
// the color is out of range and `dim` (the user's dimming option) is on.
// Alpha 255.
Rgba8 range_pixel(float r, float g, float b, bool in_range, bool dim);
// How far an unclamped channel may leave 0..1 and still count as in range.
inline constexpr float range_margin = 0.003f;
// For unclamped colors: in range within -0.003..1.003, then clamped.
Rgba8 range_color8(float r, float g, float b, bool dim);
// Squeezes 0..1 into the dark bytes 16..72.
uint8_t dim_channel8(float x);

// The chart's color at a chromaticity, at full brightness; (0, 0, 0) outside
// the spectral locus (no color there).
Rgb8 chart_color8(double x, double y);
// The chart's color at a chromaticity with the locus test left out, for
// callers that made it themselves.
Rgb8 chromaticity_color8(double x, double y);
// Even-odd test against the closed locus polygon.
bool locus_contains(double x, double y);

// Where the locus edges cross one horizontal line, so that many points of
// that line are tested with the same result as locus_contains.
struct LocusRow {
    std::array<double, spectral_locus_size> crossings;
    int count;

    bool contains(double x) const;
};

LocusRow locus_row(double y);
// A point outside the locus moved along the line from white to just inside.
Chromaticity clamp_to_locus(double x, double y);
