// ColorState::set_channel: a knob position of one channel row turned into a
// color through that format's own values. The values the edit does not change
// come from the format's cache, so repeated edits never drift, and the cache
// ends holding exactly the values set while every other cache follows the
// clamped color.
#include <algorithm>

#include "color/color_state.h"
#include "color/munsell.h"

namespace {

// Edited hues stay below a full turn so that they never wrap to 0.
constexpr float max_edited_hue = 359.9999f;
// Floor for stored chromaticities in the XYY case. Only an edit of x itself may store an x below
// it.
constexpr double min_xyy_chromaticity = 0.0001;

// Only the upper end is limited: v = 0.5 gives 180, while v = 1 gives 359.9999 instead of 360.
float edited_hue(float v) { return std::min(360.0f * v, max_edited_hue); }

// Alpha sits after the color rows, so its index depends on how many of those the format has. CMYK
// has none, because its index 3 is K. The indices must match the row order that build_sliders
// returns.
bool alpha_row_of(ColorFormat format, int index) {
    switch (format) {
        case ColorFormat::CMYK: return false;
        case ColorFormat::GRAY: return index == 1;
        case ColorFormat::MUNSELL: return index == 2;
        default: return index == 3;
    }
}

}  // namespace

// An index outside 0..3 is ignored, but v is not range-checked; the scalings below take it as a
// fraction 0..1 of the row. The alpha row returns early and touches neither the color nor a cache.
void ColorState::set_channel(ColorFormat format, int index, float v) {
    if (index < 0 || index >= 4) return;
    if (alpha_row_of(format, index)) {
        alpha = v;
        return;
    }
    // Marks the format's cache as kept, sets the clamped color, then stores
    // the format's values as given.
    const auto edit = [this](ColorCache cache, const Rgb& color, auto write_back) {
        // The order matters: the cache is marked before set_rgb runs, and the values are stored
        // after it, so nothing set_rgb does to these fields can survive. Values derived back from
        // a clamped color would differ from the ones set.
        keep_cache(cache);
        set_rgb(color.r, color.g, color.b);
        write_back();
    };
    // Used just for channels that are an axis of the color area. Editing another channel leaves
    // the area's position and area_moved as they were.
    const auto move_area = [this](float* coordinate, float value) {
        *coordinate = value;
        area_moved = true;
    };

    switch (format) {
        case ColorFormat::RGBA:
        case ColorFormat::HEX: {
            // RGB has no cache of its own to keep, so one component of the current color is
            // replaced and the whole color is set again.
            Rgb c = current_rgb();
            (index == 0 ? c.r : index == 1 ? c.g : c.b) = v;
            set_rgb(c.r, c.g, c.b);
            break;
        }
        case ColorFormat::HSL:
        case ColorFormat::HSLA: {
            // Working copies hold the values across set_rgb. At s = 0 the color is gray and
            // carries no hue, yet h is stored again and returns once s is raised.
            float h = hsl_h, s = hsl_s, l = hsl_l;
            if (index == 0) h = edited_hue(v);
            if (index == 1) s = v;
            if (index == 2) l = v;
            edit(ColorCache::hsl, hsl_to_rgb(h, s, l), [&] {
                hsl_h = h;
                hsl_s = s;
                hsl_l = l;
            });
            break;
        }
        case ColorFormat::HSB: {
            // Here the fields are edited in place, and they must be written before set_from_hsv,
            // which takes no arguments and works from them.
            if (index == 0) hsv_h = edited_hue(v);
            if (index == 1) hsv_s = v;
            if (index == 2) hsv_v = v;
            set_from_hsv();
            break;
        }
        case ColorFormat::CMYK: {
            // C and M are the area's axes; Y and K change the color but not the position in the
            // area.
            float c = cmyk_c, m = cmyk_m, y = cmyk_y, k = cmyk_k;
            if (index == 0) {
                c = v;
                move_area(&area_x, v);
            }
            if (index == 1) {
                m = v;
                move_area(&area_y, v);
            }
            if (index == 2) y = v;
            if (index == 3) k = v;
            edit(ColorCache::cmyk, cmyk_to_rgb(c, m, y, k), [&] {
                cmyk_c = c;
                cmyk_m = m;
                cmyk_y = y;
                cmyk_k = k;
            });
            break;
        }
        case ColorFormat::HWB: {
            float h = hwb_h, w = hwb_w, b = hwb_b;
            if (index == 0) h = edited_hue(v);
            if (index == 1) {
                w = v;
                move_area(&area_x, v);
            }
            if (index == 2) {
                b = v;
                // The area's y runs against blackness: v = 0.25 puts it at 0.75.
                move_area(&area_y, 1.0f - v);
            }
            edit(ColorCache::hwb, hwb_to_rgb(h, w, b), [&] {
                hwb_h = h;
                hwb_w = w;
                hwb_b = b;
            });
            break;
        }
        case ColorFormat::OKLCH: {
            float l = oklch_l, c = oklch_c, h = oklch_h;
            if (index == 0) l = v;
            if (index == 1) {
                // The row covers 0 to oklch_chroma_span, and the slider divides by the same
                // constant to get v back.
                c = oklch_chroma_span * v;
                move_area(&area_x, v);
            }
            if (index == 2) {
                // This hue may reach a full 360. It is stored as given, so the slider position 360
                // / 360 stays at the end of the row.
                h = 360.0f * v;
                move_area(&area_y, v);
            }
            edit(ColorCache::oklch, oklch_to_rgb(l, c, h), [&] {
                oklch_l = l;
                oklch_c = c;
                oklch_h = h;
            });
            break;
        }
        case ColorFormat::LAB: {
            float l = lab_l, a = lab_a, b = lab_b;
            if (index == 0) l = 100.0f * v;
            // Maps 0..1 onto -128..127, so the neutral 0 lies at v = 128 / 255, slightly right of
            // the middle.
            if (index == 1) a = 255.0f * v - 128.0f;
            if (index == 2) b = 255.0f * v - 128.0f;
            edit(ColorCache::lab, lab_to_rgb(l, a, b), [&] {
                lab_l = l;
                lab_a = a;
                lab_b = b;
            });
            break;
        }
        case ColorFormat::GRAY:
            if (index == 0) set_rgb(v, v, v);
            break;
        case ColorFormat::YUV: {
            if (index == 0) yuv_y = v;
            if (index == 1) {
                // Maps 0..1 onto -yuv_u_max..yuv_u_max; v = 0.5 gives 0, no blue difference.
                yuv_u = (2.0f * yuv_u_max) * v - yuv_u_max;
                move_area(&area_x, v);
            }
            if (index == 2) {
                yuv_v = (2.0f * yuv_v_max) * v - yuv_v_max;
                move_area(&area_y, v);
            }
            keep_cache(ColorCache::yuv);
            const Rgb c = yuv_to_rgb(yuv_y, yuv_u, yuv_v);
            // Y, U and V move independently, so they can describe a color outside 0..1. Only the
            // color is clamped; the fields keep what was set.
            set_rgb(std::clamp(c.r, 0.0f, 1.0f), std::clamp(c.g, 0.0f, 1.0f), std::clamp(c.b, 0.0f, 1.0f));
            break;
        }
        case ColorFormat::YPBPR: {
            if (index == 0) ypbpr_y = v;
            if (index == 1) {
                // Pb and Pr span -0.5..0.5, so v = 0.75 stores 0.25.
                ypbpr_pb = v - 0.5f;
                move_area(&area_x, v);
            }
            if (index == 2) {
                ypbpr_pr = v - 0.5f;
                move_area(&area_y, v);
            }
            keep_cache(ColorCache::ypbpr);
            const Rgb c = ypbpr_to_rgb(ypbpr_y, ypbpr_pb, ypbpr_pr);
            set_rgb(std::clamp(c.r, 0.0f, 1.0f), std::clamp(c.g, 0.0f, 1.0f), std::clamp(c.b, 0.0f, 1.0f));
            break;
        }
        case ColorFormat::XYZ: {
            const double wide = v;
            // The factors equal xyz_x_span and xyz_z_span in sliders.cpp. They must change
            // together, or the knob would not land where it was dropped.
            if (index == 0) xyz_x = 0.9505 * wide;
            if (index == 1) xyz_y = wide;
            if (index == 2) xyz_z = 1.08883 * wide;
            keep_cache(ColorCache::xyz);
            const Rgb c = xyz_to_rgb(xyz_x, xyz_y, xyz_z);
            set_rgb(c.r, c.g, c.b);
            break;
        }
        case ColorFormat::XYY: {
            // Chromaticity y stays away from 0 so that the division is finite.
            const double wide = v;
            if (index == 0) {
                xyy_x = wide;
                xyy_y = std::max(xyy_y, min_xyy_chromaticity);
            } else {
                xyy_x = std::max(xyy_x, min_xyy_chromaticity);
                // An edit of Y also passes here and keeps the stored y, raised to the floor if
                // needed. Setting y to 0 stores 0.0001.
                xyy_y = std::max(index == 1 ? wide : xyy_y, min_xyy_chromaticity);
                if (index == 2) xyy_lum = wide;
            }
            keep_cache(ColorCache::xyy);
            const Xyz xyz = xyy_to_xyz(xyy_x, xyy_y, xyy_lum);
            const Rgb c = xyz_to_rgb(xyz.x, xyz.y, xyz.z);
            set_rgb(c.r, c.g, c.b);
            break;
        }
        case ColorFormat::MUNSELL: {
            float value = munsell_value, chroma = munsell_chroma;
            // Hue has no row in this format; it is held and written back with the other two, so
            // the three values stay a matching set.
            const float hue = munsell_hue;
            if (index == 0)
                value = 10.0f * v;
            else
                chroma = munsell_max_chroma * v;
            edit(ColorCache::munsell, munsell_to_rgb(hue, value, chroma), [&] {
                munsell_hue = hue;
                munsell_value = value;
                munsell_chroma = chroma;
            });
            break;
        }
    }
}
