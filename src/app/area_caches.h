// The color area's caches: which textures a frame must refill and where the
// marker of the plane formats goes.
#pragma once

#include <cstdint>
#include <optional>

#include "color/color_format.h"
#include "color/convert.h"

struct AppState;
struct ColorState;

// The hue may drift this far (degrees) before the HSL square is rebuilt.
inline constexpr float hsl_plane_hue_tolerance = 0.25f;
// The summed change of the held parameters that rebuilds the format plane.
inline constexpr float plane_param_tolerance = 0.004f;

// The plane a format shows and the held coordinates it is drawn for.
struct PlaneParams {
    uint8_t kind = 0;
    float p1 = 0, p2 = 0;
};

std::optional<PlaneParams> area_plane_params(ColorFormat format, const ColorState& color);

struct AreaRebuilds {
    bool hsl_plane = false;
    bool format_plane = false;
    bool chart_texture = false;
};

// Brings the cache keys and the plane marker up to date with the color and
// says which textures no longer match them.
AreaRebuilds refresh_area_cache_keys(AppState& app, const Rgba8& rgba8);

// The marker of the plane formats: taken as set when an edit placed it,
// otherwise re-derived from the color whenever the color or format changed.
void update_plane_marker(ColorState& color, ColorFormat format, const Rgba8& rgba8,
                         ColorFormat& marker_format, Rgba8& marker_rgba);

// The chromaticity chart's texture, made from the worker's pixels as soon as
// they are done, or when a chart is first shown (waiting for them if need
// be), and kept for the run.
void ensure_chart_texture(AppState& app);
