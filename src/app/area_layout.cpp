/*
 * Chooses the kind of picture for a format and converts between positions in the area and color
 * coordinates, in both directions. Nothing here keeps state: positions follow from the corner or
 * centre passed in, so drawing and picking agree as long as both use these functions. Mouse
 * positions are clamped into the area or the plot, while chart_point and ring_point also yield
 * points outside. The marker is placed by the same kind that selects the picture.
 */
#include "app/area_layout.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "color/color_state.h"
#include "color/convert.h"
#include "color/munsell.h"

namespace {

constexpr float degrees_per_radian = 180.0f / std::numbers::pi_v<float>;
// Below this spread of the channels a color counts as gray in the HSL square.
constexpr float hsl_gray_spread = 0.003f;

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

}  // namespace

AreaKind area_kind(ColorFormat format) {
    switch (format) {
        case ColorFormat::RGBA:
        case ColorFormat::HEX:
        case ColorFormat::HSB:
            return AreaKind::hsv_square;
        case ColorFormat::HSL:
        case ColorFormat::HSLA:
            return AreaKind::hsl_square;
        case ColorFormat::GRAY:
            return AreaKind::gray_ramp;
        case ColorFormat::CMYK:
        case ColorFormat::HWB:
        case ColorFormat::OKLCH:
        case ColorFormat::YUV:
        case ColorFormat::YPBPR:
            return AreaKind::plane;
        case ColorFormat::MUNSELL:
            return AreaKind::hue_ring;
        case ColorFormat::LAB:
        case ColorFormat::XYZ:
        case ColorFormat::XYY:
            return AreaKind::chart;
    }
    // Reached only by a value that matches no case. The switch has no default, so a compiler can
    // warn when a new format is not listed.
    return AreaKind::hsv_square;
}

// Must stay in step with area_kind: the formats that map to plane or hue_ring there are the ones
// that have a value here.
std::optional<PlaneKind> area_plane_kind(ColorFormat format) {
    switch (format) {
        case ColorFormat::CMYK: return PlaneKind::CMYK;
        case ColorFormat::HWB: return PlaneKind::HWB;
        case ColorFormat::OKLCH: return PlaneKind::OKLCH;
        case ColorFormat::YUV: return PlaneKind::YUV;
        case ColorFormat::YPBPR: return PlaneKind::YPBPR;
        case ColorFormat::MUNSELL: return PlaneKind::MUNSELL;
        default: return std::nullopt;
    }
}

AreaPoint area_corner(float origin_x, float origin_y) {
    return {origin_x + area_offset, origin_y + area_offset};
}

AreaPoint area_fractions(AreaPoint corner, float mouse_x, float mouse_y) {
    // A mouse 58 units right of the corner gives 58 / 232 = 0.25; beyond an edge the fraction
    // stays at 0 or 1.
    return {clamp01((mouse_x - corner.x) / area_size), clamp01((mouse_y - corner.y) / area_size)};
}

Rect chart_plot(AreaPoint corner) {
    return {corner.x + chart_plot_dx, corner.y + chart_plot_dy, chart_plot_w, chart_plot_h};
}

// Chromaticity y grows upwards and screen y downwards, hence the 1 - fraction. For x = 0.3693 the
// fraction is 0.3654 / 0.7308 = 0.5, about 85.5 units into the plot.
AreaPoint chart_point(AreaPoint corner, double x, double y) {
    const Rect plot = chart_plot(corner);
    return {plot.x + static_cast<float>((x - chart_x_min) / chart_x_span * chart_plot_w),
            plot.y + static_cast<float>((1.0 - (y - chart_y_min) / chart_y_span) * chart_plot_h)};
}

// The inverse of chart_point inside the plot; a mouse outside it picks the nearest edge value on
// each axis.
Chromaticity chart_pick(AreaPoint corner, float mouse_x, float mouse_y) {
    const Rect plot = chart_plot(corner);
    const float gx = clamp01((mouse_x - plot.x) / plot.w);
    const float gy = clamp01((mouse_y - plot.y) / plot.h);
    return {chart_x_min + chart_x_span * gx, chart_y_min + chart_y_span * (1.0 - gy)};
}

AreaPoint ring_point(AreaPoint centre, float degrees, float radius) {
    const float a = degrees / degrees_per_radian;
    // Sine on x and minus cosine on y put 0 degrees at the top; 90 degrees lands directly right of
    // the centre.
    return {centre.x + radius * std::sin(a), centre.y - radius * std::cos(a)};
}

float ring_angle(AreaPoint centre, float x, float y) {
    // The swapped atan2 arguments match ring_point's convention. A point directly left of the
    // centre gives -90, which becomes 270 below.
    float theta = std::fmod(std::atan2(x - centre.x, -(y - centre.y)) * degrees_per_radian, 360.0f);
    if (theta < 0) theta += 360.0f;
    // Adding 360 to a tiny negative angle can round up to 360 itself.
    if (theta >= 360.0f) theta = 0;
    return theta;
}

AreaPoint area_marker(AreaPoint corner, ColorFormat format, const ColorState& color) {
    switch (area_kind(format)) {
        case AreaKind::hsv_square:
            return {corner.x + area_size * color.hsv_s, corner.y + area_size * (1 - color.hsv_v)};
        case AreaKind::hsl_square: {
            const Rgb rgb = color.current_rgb();
            const Hsl hsl = rgb_to_hsl(rgb.r, rgb.g, rgb.b);
            const float spread = std::max({rgb.r, rgb.g, rgb.b}) - std::min({rgb.r, rgb.g, rgb.b});
            // Saturation is undefined for gray and jumpy close to it, so the kept value holds the
            // marker's column. Channels 0.500, 0.501 and 0.502 have a spread of 0.002 and take
            // this path.
            const float s = spread < hsl_gray_spread ? clamp01(color.kept_hsl_saturation) : hsl.s;
            return {corner.x + area_size * s, corner.y + area_size * (1 - hsl.l)};
        }
        case AreaKind::gray_ramp: {
            const Rgb rgb = color.current_rgb();
            const float g = gray_level(rgb.r, rgb.g, rgb.b);
            return {corner.x + area_size * g / 255.0f, corner.y + area_half};
        }
        case AreaKind::plane:
            // area_y counts from the bottom, unlike the y of area_fractions: 0.25 sits three
            // quarters of the way down.
            return {corner.x + area_size * color.area_x, corner.y + area_size * (1 - color.area_y)};
        case AreaKind::hue_ring:
            return ring_point({corner.x + area_half, corner.y + area_half},
                              color.munsell_hue * munsell_hue_degrees, ring_marker_radius);
        case AreaKind::chart: {
            const Rect plot = chart_plot(corner);
            // Clamped, unlike chart_point, so a color whose chromaticity lies outside the plot
            // keeps its marker on the plot's edge.
            const double fx = std::clamp((color.chart_x - chart_x_min) / chart_x_span, 0.0, 1.0);
            const double fy = std::clamp((color.chart_y - chart_y_min) / chart_y_span, 0.0, 1.0);
            return {plot.x + static_cast<float>(chart_plot_w * fx),
                    plot.y + static_cast<float>(chart_plot_h * (1 - fy))};
        }
    }
    return corner;
}
