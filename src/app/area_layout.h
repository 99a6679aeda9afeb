// Where things sit in the color area and how a point of it maps to the
// coordinates of the current format: pure geometry shared by the area's
// drawing, its drag and its tests.
#pragma once

#include <optional>

#include "color/color_format.h"
#include "color/display_range.h"
#include "color/planes.h"
#include "draw/shapes.h"

struct ColorState;

// The area within the content block: origin + (14, 14), 232 square.
inline constexpr float area_offset = 14;
inline constexpr float area_size = 232;
inline constexpr float area_radius = 6;
inline constexpr float area_half = area_size / 2;

// What the area shows for a format.
enum class AreaKind : uint8_t { hsv_square, hsl_square, gray_ramp, plane, hue_ring, chart };

AreaKind area_kind(ColorFormat format);
// The format plane behind a plane format or the Munsell ring; none otherwise.
std::optional<PlaneKind> area_plane_kind(ColorFormat format);

struct AreaPoint {
    float x = 0, y = 0;
};

// The area's top-left corner for the content block's origin.
AreaPoint area_corner(float origin_x, float origin_y);
// The mouse as fractions of the area, clamped to 0..1; y is 0 at the top.
AreaPoint area_fractions(AreaPoint corner, float mouse_x, float mouse_y);

// The chromaticity chart: the plot keeps x and y at one scale, centred in a
// box 26 units in from the area's left and 8 from its top.
inline constexpr float chart_plot_dx = 26 + 17.299318f;
inline constexpr float chart_plot_dy = 8 + 10.815001f;
inline constexpr float chart_plot_w = 171.07364f;
inline constexpr float chart_plot_h = 194.06137f;
inline constexpr double chart_x_min = 0.0039;
inline constexpr double chart_x_span = 0.7308;
inline constexpr double chart_y_min = 0.0048;
inline constexpr double chart_y_span = 0.829;

Rect chart_plot(AreaPoint corner);
// A chromaticity as a point of the chart (unclamped).
AreaPoint chart_point(AreaPoint corner, double x, double y);
// The chromaticity under the mouse within the plot, before the locus pull-back.
Chromaticity chart_pick(AreaPoint corner, float mouse_x, float mouse_y);

// The Munsell ring: hue 0 at the top, growing clockwise.
AreaPoint ring_point(AreaPoint centre, float degrees, float radius);
// The hue angle of a point around the centre, degrees in [0, 360).
float ring_angle(AreaPoint centre, float x, float y);
inline constexpr float ring_marker_radius = 83.810005f;

// Where the marker of the current color sits for a format.
AreaPoint area_marker(AreaPoint corner, ColorFormat format, const ColorState& color);
