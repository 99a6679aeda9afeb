/*
 * Turns float colors into display bytes and answers questions about the chromaticity chart.
 * Unclamped colors pass through range_color8, which decides whether they are in range before
 * clamping them, and range_pixel then picks plain or dimmed bytes. The chart functions all rest on
 * locus_row, which intersects one horizontal line with the closed locus polygon, and on the parity
 * test in LocusRow::contains.
 */
#include "color/display_range.h"

#include <algorithm>
#include <cmath>
#include <limits>

uint8_t dim_channel8(float x) { return to_byte((x - 0.08f) * 0.22f + 0.08f); }

Rgba8 range_pixel(float r, float g, float b, bool in_range, bool dim) {
    if (in_range || !dim)
        return {to_byte(r), to_byte(g), to_byte(b), 255};
    return {dim_channel8(r), dim_channel8(g), dim_channel8(b), 255};
}

Rgba8 range_color8(float r, float g, float b, bool dim) {
    // The test has to see the unclamped channels: after the clamp below every color would pass.
    const bool in_range =
        std::min({r, g, b}) >= -range_margin && std::max({r, g, b}) <= 1.0f + range_margin;
    return range_pixel(std::clamp(r, 0.0f, 1.0f), std::clamp(g, 0.0f, 1.0f), std::clamp(b, 0.0f, 1.0f),
                       in_range, dim);
}

Rgb8 chart_color8(double x, double y) {
    // The y test comes first because chromaticity_color8 divides by y.
    if (y <= 0.000000001 || !locus_contains(x, y)) return {0, 0, 0};
    return chromaticity_color8(x, y);
}

Rgb8 chromaticity_color8(double x, double y) {
    // XYZ from chromaticity with Y fixed at 1. The chart's white, x 0.3127 and y 0.329, gives X of
    // about 0.950 and Z of about 1.089.
    const double big_x = x / y;
    const double big_z = (1.0 - x - y) / y;
    // The linear channels of xyz_to_rgb at Y = 1, before any clamping.
    const Matrix3& m = linear_srgb_from_xyz;
    const double rl = matrix_row(m, 0, big_x, 1.0, big_z);
    const double gl = matrix_row(m, 1, big_x, 1.0, big_z);
    const double bl = matrix_row(m, 2, big_x, 1.0, big_z);
    // Dividing by the largest channel brings it to exactly 1, which is what makes the color full
    // brightness. Without a positive channel there is nothing to scale, so the result is black.
    const double mx = std::max({rl, gl, bl});
    if (mx <= 0.000001) return {0, 0, 0};
    const auto channel = [mx](double c) {
        return to_byte(static_cast<float>(srgb_encode(std::clamp(c / mx, 0.0, 1.0))));
    };
    return {channel(rl), channel(gl), channel(bl)};
}

bool locus_contains(double x, double y) { return locus_row(y).contains(x); }

LocusRow locus_row(double y) {
    LocusRow row;
    row.count = 0;
    // j trails i by one and starts at the last point, so the edge that closes the polygon is
    // included.
    for (int i = 0, j = spectral_locus_size - 1; i < spectral_locus_size; j = i++) {
        const LocusPoint& pi = spectral_locus[i];
        const LocusPoint& pj = spectral_locus[j];
        // A point exactly at y counts as not above it, so a vertex shared by two edges is not
        // counted twice where the outline passes through. Horizontal edges fail the test, which
        // also keeps the divisor from being zero. An edge adds at most one crossing, so the array
        // cannot overflow.
        if ((pi.y > y) != (pj.y > y)) row.crossings[row.count++] = (y - pi.y) * (pj.x - pi.x) / (pj.y - pi.y) + pi.x;
    }
    return row;
}

bool LocusRow::contains(double x) const {
    // Counts the crossings to the right of x, so their order does not matter. With crossings 0.1
    // and 0.6, x 0.3 has one to its right and is inside, while x 0.05 has two and is outside.
    bool inside = false;
    for (int k = 0; k < count; ++k)
        if (x < crossings[k]) inside = !inside;
    return inside;
}

Chromaticity clamp_to_locus(double x, double y) {
    if (locus_contains(x, y)) return {x, y};
    const double dx = x - chart_white.x;
    const double dy = y - chart_white.y;
    // This close to white the ray has no usable direction.
    if (dx * dx + dy * dy < 1e-12) return chart_white;
    // The nearest crossing of the ray from white through the point with an
    // edge of the closed locus.
    double t_min = std::numeric_limits<double>::infinity();
    for (int i = 0; i < spectral_locus_size; ++i) {
        const LocusPoint& p = spectral_locus[i];
        const LocusPoint& next = spectral_locus[(i + 1) % spectral_locus_size];
        const double ex = next.x - p.x;
        const double ey = next.y - p.y;
        const double qx = p.x - chart_white.x;
        const double qy = p.y - chart_white.y;
        const double den = dx * ey - dy * ex;
        if (std::fabs(den) < 1e-15) continue;
        // Solves white + t * d = p + u * e. t is 1 at the given point, and u runs from 0 to 1
        // along the edge.
        const double t = (qx * ey - qy * ex) / den;
        const double u = (qx * dy - qy * dx) / den;
        if (t > 1e-9 && u >= 0.0 && u <= 1.0) t_min = std::min(t_min, t);
    }
    // With no edge hit, the point is returned unchanged.
    if (!std::isfinite(t_min)) return {x, y};
    return {chart_white.x + 0.999 * t_min * dx, chart_white.y + 0.999 * t_min * dy};
}
