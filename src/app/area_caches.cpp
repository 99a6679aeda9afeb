/*
 * Keeps the color area's textures and its marker in step with the current color. The update first
 * compares the color with the keys in app.area, which moves the outdated keys at once and reports
 * what they belong to, and then refills textures from the new keys. A moved key will not report
 * again, so its refill has to be done in that same call or remembered, as the stale flag does for
 * the HSL plane. Both planes are filled through one shared pixel buffer, one after the other,
 * while the chart's texture is made once from the worker's pixels.
 */
#include "app/area_caches.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "app/app_state.h"
#include "app/area_layout.h"
#include "app/chart_fill.h"
#include "app/color_area.h"
#include "color/color_state.h"
#include "color/munsell.h"
#include "color/planes.h"

namespace {

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

bool same_rgba(const Rgba8& a, const Rgba8& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

template <typename Filler>
void refill(std::vector<uint8_t>& pixels, shell::Texture texture, int w, int h, Filler&& fill) {
    // Four bytes per pixel. A resize to the same size leaves the last plane's pixels in place, so
    // fill must write every byte.
    pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    fill(std::span<uint8_t>(pixels));
    shell::replace_texture(texture, pixels);
}

}  // namespace

// The parameters are the coordinates a drag in the area holds still: a CMYK drag moves cyan and
// magenta, so yellow and black form the key. Formats without a plane give nullopt.
std::optional<PlaneParams> area_plane_params(ColorFormat format, const ColorState& color) {
    const std::optional<PlaneKind> kind = area_plane_kind(format);
    if (!kind) return std::nullopt;
    const auto k = static_cast<uint8_t>(*kind);
    switch (*kind) {
        case PlaneKind::CMYK: return PlaneParams{k, color.cmyk_y, color.cmyk_k};
        // Dividing by 360 brings the hue to the 0 to 1 scale that plane_param_tolerance is meant
        // for: 0.004 then stands for 1.44 degrees.
        case PlaneKind::HWB: return PlaneParams{k, color.hsv_h / 360.0f, 0};
        case PlaneKind::OKLCH: return PlaneParams{k, color.oklch_l, 0};
        case PlaneKind::YUV: return PlaneParams{k, color.yuv_y, 0};
        case PlaneKind::YPBPR: return PlaneParams{k, color.ypbpr_y, 0};
        case PlaneKind::MUNSELL:
            return PlaneParams{k, color.munsell_value / 10.0f,
                               color.munsell_chroma / munsell_max_chroma};
    }
    return std::nullopt;
}

void update_plane_marker(ColorState& color, ColorFormat format, const Rgba8& rgba8,
                         ColorFormat& marker_format, Rgba8& marker_rgba) {
    // A drag has already put the marker where the mouse is. Recording the color's bytes here makes
    // the next call see no change, so the marker is not re-derived and stays put.
    if (color.area_moved) {
        color.area_moved = false;
        marker_rgba = rgba8;
        return;
    }
    if (format == marker_format && same_rgba(rgba8, marker_rgba)) return;
    marker_format = format;
    marker_rgba = rgba8;
    switch (format) {
        case ColorFormat::CMYK:
            color.area_x = color.cmyk_c;
            color.area_y = color.cmyk_m;
            break;
        case ColorFormat::HWB:
            // area_y counts upwards, so a blackness of 0.25 puts the marker at 0.75.
            color.area_x = clamp01(color.hwb_w);
            color.area_y = clamp01(1 - color.hwb_b);
            break;
        case ColorFormat::OKLCH:
            color.area_x = clamp01(color.oklch_c / oklch_chroma_span);
            color.area_y = clamp01(color.oklch_h / 360.0f);
            break;
        case ColorFormat::YUV:
            // Maps -yuv_u_max to yuv_u_max onto 0 to 1, so a color without chroma sits at 0.5, the
            // middle.
            color.area_x = clamp01((color.yuv_u + yuv_u_max) / (2 * yuv_u_max));
            color.area_y = clamp01((color.yuv_v + yuv_v_max) / (2 * yuv_v_max));
            break;
        case ColorFormat::YPBPR:
            color.area_x = clamp01(color.ypbpr_pb + 0.5f);
            color.area_y = clamp01(color.ypbpr_pr + 0.5f);
            break;
        // The other formats leave area_x and area_y as they are.
        default:
            break;
    }
}

AreaRebuilds refresh_area_cache_keys(AppState& app, const Rgba8& rgba8) {
    AreaRebuilds rebuilds;
    // The key stays at the hue of the last rebuild, so small steps add up: at 0.1 degrees each,
    // the third step reaches 0.3 and passes the tolerance.
    if (std::fabs(app.current.color.hsv_h - app.area.hsl_plane_hue) > hsl_plane_hue_tolerance) {
        app.area.hsl_plane_hue = app.current.color.hsv_h;
        rebuilds.hsl_plane = true;
    }
    if (const std::optional<PlaneParams> params = area_plane_params(app.current.format, app.current.color)) {
        // The emptied cache holds the largest float: any difference from it
        // is infinite, so the plane is rebuilt.
        const float moved =
            std::fabs(params->p1 - app.area.plane_param1) + std::fabs(params->p2 - app.area.plane_param2);
        // The kind is compared as well because two formats can hold equal numbers: OKLCH and YUV
        // both at 0.5 differ in nothing else.
        if (params->kind != app.area.plane_kind || moved > plane_param_tolerance) {
            app.area.plane_kind = params->kind;
            app.area.plane_param1 = params->p1;
            app.area.plane_param2 = params->p2;
            rebuilds.format_plane = true;
        }
    }
    update_plane_marker(app.current.color, app.current.format, rgba8, app.area.marker_format,
                        app.area.marker_rgba);
    rebuilds.chart_texture = area_kind(app.current.format) == AreaKind::chart && !app.textures.chart;
    return rebuilds;
}

void ensure_chart_texture(AppState& app) {
    if (app.textures.chart) return;
    const std::vector<uint8_t> pixels = take_chart_pixels(app.textures.chart_fill);
    app.textures.chart = shell::create_texture(chart_texture_width, chart_texture_height, pixels.data());
}

void update_area_caches(AppState& app) {
    const AreaRebuilds rebuilds = refresh_area_cache_keys(app, app.current.color.current_rgba8());
    // Only the HSL square shows the HSL plane; elsewhere a moved key marks
    // it for refilling when the square shows again.
    if (rebuilds.hsl_plane) app.area.hsl_plane_stale = true;
    // Reads the flag and not rebuilds.hsl_plane, since the key may have moved in an earlier call.
    // However often it moved meanwhile, one refill with the latest hue is enough.
    if (app.area.hsl_plane_stale && area_kind(app.current.format) == AreaKind::hsl_square) {
        app.area.hsl_plane_stale = false;
        const float hue = app.area.hsl_plane_hue;
        refill(app.textures.plane_pixels, app.textures.hsl_plane, plane_size, plane_size,
               [hue](std::span<uint8_t> out) { fill_hsl_plane(hue, out); });
    }
    // This plane needs no stale flag: its key moves only while a format that shows a plane is
    // current.
    if (rebuilds.format_plane) {
        const auto kind = static_cast<PlaneKind>(app.area.plane_kind);
        const float p1 = app.area.plane_param1, p2 = app.area.plane_param2;
        const bool dim = app.settings.dim_outside_range;
        refill(app.textures.plane_pixels, app.textures.format_plane, plane_size, plane_size,
               [=](std::span<uint8_t> out) { fill_format_plane(kind, p1, p2, dim, out); });
    }
    // Pixels the worker has finished become the texture at once, so that the
    // first chart frame only draws.
    if (rebuilds.chart_texture || (!app.textures.chart && chart_fill_done(app.textures.chart_fill)))
        ensure_chart_texture(app);
}
