/*
 * Turns a mouse position in the color area into a new current color. The position becomes two
 * fractions, which each format reads as the coordinates its area shows while the remaining ones
 * are held; the chart formats work from a chromaticity instead. RGB cannot always give such
 * coordinates back, so several cases read the held values first, call keep_cache before setting
 * the color, and store the dragged values themselves. That order matters when a case is changed or
 * added.
 */
#include "app/area_drag.h"

#include <algorithm>

#include "app/app_state.h"
#include "app/color_area.h"
#include "color/color_state.h"
#include "color/convert.h"
#include "color/display_range.h"
#include "color/munsell.h"

namespace {

// Below this y the chromaticity has no usable luminance scale.
constexpr double min_chart_y = 0.001;

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Parts of the YUV and YPbPr planes lie outside the displayable range. The components are cut to 0
// to 1 there, while the dragged coordinates stay in the color uncut.
void set_clamped(ColorState& color, const Rgb& rgb) {
    color.set_rgb(clamp01(rgb.r), clamp01(rgb.g), clamp01(rgb.b));
}

// Both values are fractions of the area, y counted upwards. area_moved tells update_plane_marker
// to accept them; it clears the flag.
void place_area_marker(ColorState& color, float x, float y) {
    color.area_moved = true;
    color.area_x = x;
    color.area_y = y;
}

void drag_chart(ColorState& color, ColorFormat format, AreaPoint corner, float mouse_x,
                float mouse_y) {
    const Chromaticity picked = chart_pick(corner, mouse_x, mouse_y);
    const Chromaticity xy = clamp_to_locus(picked.x, picked.y);
    if (format == ColorFormat::LAB) {
        const Rgb8 c = chart_color8(xy.x, xy.y);
        // Black from the chart counts as no color to pick. Nothing has been changed yet, so the
        // color keeps its old value and chart point.
        if (c.r == 0 && c.g == 0 && c.b == 0) return;
        color.keep_cache(ColorCache::chart_xy);
        color.set_rgb8(c.r, c.g, c.b);
        // Stores the picked point itself, not one worked back from the rounded 8-bit color.
        color.chart_x = xy.x;
        color.chart_y = xy.y;
        return;
    }
    // Guards the divisions by xy.y below; written as a negation, it also returns on NaN.
    if (!(xy.y > min_chart_y)) return;
    // The chromaticity moves; the luminance stays the color's own.
    const Rgb rgb = color.current_rgb();
    const double lum = rgb_to_xyz(rgb.r, rgb.g, rgb.b).y;
    // From x = X / (X + Y + Z) and its like for y: with lum 0.5, x 0.3 and y 0.6, X is 0.25 and Z
    // about 0.083.
    const double x = lum * xy.x / xy.y;
    const double z = lum * (1 - xy.x - xy.y) / xy.y;
    color.keep_cache(ColorCache::chart_xy);
    color.keep_cache(ColorCache::xyz);
    color.keep_cache(ColorCache::xyy);
    const Rgb out = xyz_to_rgb(x, lum, z);
    color.set_rgb(out.r, out.g, out.b);
    // Black has a luminance of 0 and stays black for every chromaticity, so the point can move
    // there only because it is stored apart from the RGB.
    color.chart_x = xy.x;
    color.chart_y = xy.y;
    color.xyz_x = x;
    color.xyz_y = lum;
    color.xyz_z = z;
    color.xyy_x = xy.x;
    color.xyy_y = xy.y;
    color.xyy_lum = lum;
}

}  // namespace

void drag_area_to(ColorState& color, ColorFormat format, AreaPoint corner, float mouse_x,
                  float mouse_y) {
    const AreaPoint f = area_fractions(corner, mouse_x, mouse_y);
    // f.y grows downwards; most coordinates here grow upwards.
    const float up = 1 - f.y;
    switch (format) {
        case ColorFormat::RGBA:
        case ColorFormat::HEX:
        case ColorFormat::HSB:
            // The hue is left alone, so dragging through gray or black, where RGB has no hue, does
            // not lose it.
            color.hsv_s = f.x;
            color.hsv_v = up;
            color.set_from_hsv();
            break;
        case ColorFormat::HSL:
        case ColorFormat::HSLA: {
            // At lightness 0 or 1 the RGB is black or white whatever the saturation, so the
            // dragged one is recorded separately.
            color.kept_hsl_saturation = f.x;
            const Rgb rgb = hsl_to_rgb(color.hsv_h, f.x, up);
            color.set_rgb(rgb.r, rgb.g, rgb.b);
            break;
        }
        case ColorFormat::GRAY:
            color.set_rgb(f.x, f.x, f.x);
            break;
        case ColorFormat::CMYK: {
            // Many CMYK mixtures give the same RGB, with full black hiding the other three, so all
            // four values are copied first and written back after the set.
            const float c = f.x, m = up, y = color.cmyk_y, k = color.cmyk_k;
            place_area_marker(color, f.x, up);
            color.keep_cache(ColorCache::cmyk);
            const Rgb rgb = cmyk_to_rgb(c, m, y, k);
            color.set_rgb(rgb.r, rgb.g, rgb.b);
            color.cmyk_c = c;
            color.cmyk_m = m;
            color.cmyk_y = y;
            color.cmyk_k = k;
            break;
        }
        case ColorFormat::HWB: {
            place_area_marker(color, f.x, up);
            // Blackness takes f.y, not up, which agrees with the 1 - hwb_b of update_plane_marker.
            const Rgb rgb = hwb_to_rgb(color.hsv_h, f.x, f.y);
            color.set_rgb(rgb.r, rgb.g, rgb.b);
            break;
        }
        case ColorFormat::OKLCH: {
            const float l = color.oklch_l;
            const float c = oklch_chroma_span * f.x;
            // The hue runs from 0 at the bottom to 360 at the top: a quarter of the way up is 90
            // degrees.
            const float h = up * 360.0f;
            color.keep_cache(ColorCache::oklch);
            const Rgb rgb = oklch_to_rgb(l, c, h);
            color.set_rgb(rgb.r, rgb.g, rgb.b);
            color.oklch_l = l;
            color.oklch_c = c;
            color.oklch_h = h;
            place_area_marker(color, clamp01(c / oklch_chroma_span), clamp01(h / 360.0f));
            break;
        }
        case ColorFormat::YUV: {
            const float u = 2 * yuv_u_max * f.x - yuv_u_max;
            const float v = up * (2 * yuv_v_max) - yuv_v_max;
            const float y = color.yuv_y;
            place_area_marker(color, f.x, up);
            // Has to precede the set: u and v are written before it, and the held yuv_y is not
            // written back at all.
            color.keep_cache(ColorCache::yuv);
            color.yuv_u = u;
            color.yuv_v = v;
            set_clamped(color, yuv_to_rgb(y, u, v));
            break;
        }
        case ColorFormat::YPBPR: {
            const float pb = f.x - 0.5f;
            const float pr = up - 0.5f;
            const float y = color.ypbpr_y;
            place_area_marker(color, f.x, up);
            color.keep_cache(ColorCache::ypbpr);
            color.ypbpr_pb = pb;
            color.ypbpr_pr = pr;
            set_clamped(color, ypbpr_to_rgb(y, pb, pr));
            break;
        }
        case ColorFormat::MUNSELL: {
            const AreaPoint centre{corner.x + area_half, corner.y + area_half};
            // Only the angle around the centre counts, not the distance, so value and chroma stay
            // as they were.
            const float hue = ring_angle(centre, mouse_x, mouse_y) / munsell_hue_degrees;
            const float value = color.munsell_value;
            const float chroma = color.munsell_chroma;
            color.keep_cache(ColorCache::munsell);
            const Rgb rgb = munsell_to_rgb(hue, value, chroma);
            color.set_rgb(rgb.r, rgb.g, rgb.b);
            color.munsell_hue = hue;
            break;
        }
        case ColorFormat::LAB:
        case ColorFormat::XYZ:
        case ColorFormat::XYY:
            drag_chart(color, format, corner, mouse_x, mouse_y);
            break;
    }
}

// The corner and the mouse are both in design units, so no scale enters here.
void drag_color_area(AppState& app) {
    drag_area_to(app.current.color, app.current.format, area_corner(app.frame.origin_x, app.frame.origin_y),
                 app.frame.mouse_x, app.frame.mouse_y);
}
