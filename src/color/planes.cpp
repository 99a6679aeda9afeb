#include "color/planes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "color/byte_steps.h"
#include "color/convert.h"
#include "color/display_range.h"
#include "color/munsell.h"

namespace {

bool fits(std::span<uint8_t> out, int width, int height) {
    return out.size() >= static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
}

void put(std::span<uint8_t> out, int index, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    uint8_t* p = out.data() + static_cast<size_t>(index) * 4;
    p[0] = r;
    p[1] = g;
    p[2] = b;
    p[3] = a;
}

void put(std::span<uint8_t> out, int index, const Rgba8& c) { put(out, index, c.r, c.g, c.b, c.a); }

// Fraction of the plane at a pixel index, 0 at the first pixel.
float plane_fraction(int i) { return static_cast<float>(i) / static_cast<float>(plane_size); }

float clamp01(float x) { return std::clamp(x, 0.0f, 1.0f); }

// plane_fraction of every column (or row), computed once per plane.
using Fractions = std::array<float, plane_size>;

Fractions plane_fractions() {
    Fractions f;
    for (int i = 0; i < plane_size; ++i) f[i] = plane_fraction(i);
    return f;
}

// range_pixel with the dimming flag read once per plane.
void put_range_pixel(std::span<uint8_t> out, int index, const Rgb& rgb, bool in_range, bool dim) {
    if (in_range || !dim) {
        put(out, index, fast_to_byte(rgb.r), fast_to_byte(rgb.g), fast_to_byte(rgb.b), 255);
        return;
    }
    const UnitByteSteps<float>& dimmed = dim_byte_steps();
    put(out, index, step_byte(dimmed, rgb.r), step_byte(dimmed, rgb.g), step_byte(dimmed, rgb.b), 255);
}

// range_color8: a color with every channel within 0..1 is in range, so only
// the others need its range test, and only when dimming is on.
void put_range_color8(std::span<uint8_t> out, int index, const Rgb& rgb, bool dim) {
    const bool inside = std::min({rgb.r, rgb.g, rgb.b}) >= 0.0f && std::max({rgb.r, rgb.g, rgb.b}) <= 1.0f;
    if (dim && !inside) {
        put(out, index, range_color8(rgb.r, rgb.g, rgb.b));
        return;
    }
    put(out, index, fast_to_byte(clamp01(rgb.r)), fast_to_byte(clamp01(rgb.g)), fast_to_byte(clamp01(rgb.b)), 255);
}

void cmyk_plane(float p1, float p2, std::span<uint8_t> out) {
    const float key = 1.0f - clamp01(p2);
    const uint8_t blue = to_byte(key * (1.0f - clamp01(p1)));
    std::array<uint8_t, plane_size> reds;
    for (int c = 0; c < plane_size; ++c) reds[c] = to_byte(key * (1.0f - plane_fraction(c)));
    for (int r = 0; r < plane_size; ++r) {
        const uint8_t green = to_byte(key * static_cast<float>(r) / static_cast<float>(plane_size));
        for (int c = 0; c < plane_size; ++c) put(out, r * plane_size + c, reds[c], green, blue, 255);
    }
}

void hwb_plane(float p1, std::span<uint8_t> out) {
    const Rgb pure = hsv_to_rgb(p1 * 360.0f, 1.0f, 1.0f);
    const bool dim = dim_out_of_range.load(std::memory_order_relaxed);
    const Fractions fractions = plane_fractions();
    for (int r = 0; r < plane_size; ++r) {
        const float blackness = fractions[r];
        for (int c = 0; c < plane_size; ++c) {
            const float whiteness = fractions[c];
            const Rgb rgb = hwb_to_rgb_from_pure(pure, whiteness, blackness);
            put_range_pixel(out, r * plane_size + c, rgb, whiteness + blackness <= 1.0f, dim);
        }
    }
}

void oklch_plane(float p1, std::span<uint8_t> out) {
    const double lightness = clamp01(p1);
    // Linear channels may overshoot this little and still count as displayable.
    constexpr double margin = 0.002;
    const bool dim = dim_out_of_range.load(std::memory_order_relaxed);
    const UnitByteSteps<double>& plain = srgb_byte_steps();
    const UnitByteSteps<double>& dimmed = srgb_dim_byte_steps();
    std::array<double, plane_size> chromas;
    for (int c = 0; c < plane_size; ++c)
        chromas[c] = oklch_chroma_span * static_cast<float>(c) / static_cast<float>(plane_size);
    for (int r = 0; r < plane_size; ++r) {
        // The hue is fixed along a row: its angle's cosine and sine too.
        const double hue = (1.0f - plane_fraction(r)) * 360.0f;
        const double angle = hue * 0.017453292519943295;
        const double cos_h = std::cos(angle);
        const double sin_h = std::sin(angle);
        for (int c = 0; c < plane_size; ++c) {
            const double chroma = chromas[c];
            const LinearRgb lin = oklab_to_linear(lightness, chroma * cos_h, chroma * sin_h);
            const bool in_range = std::min({lin.r, lin.g, lin.b}) >= -margin &&
                                  std::max({lin.r, lin.g, lin.b}) <= 1.0 + margin;
            // range_pixel of linear_to_rgb(lin), by table.
            const UnitByteSteps<double>& bytes = in_range || !dim ? plain : dimmed;
            put(out, r * plane_size + c, step_byte(bytes, lin.r), step_byte(bytes, lin.g), step_byte(bytes, lin.b),
                255);
        }
    }
}

void yuv_plane(float p1, std::span<uint8_t> out) {
    const float luma = clamp01(p1);
    const bool dim = dim_out_of_range.load(std::memory_order_relaxed);
    std::array<float, plane_size> us;
    for (int c = 0; c < plane_size; ++c)
        us[c] = -yuv_u_max + (2.0f * yuv_u_max) * static_cast<float>(c) / static_cast<float>(plane_size);
    for (int r = 0; r < plane_size; ++r) {
        const float v = (1.0f - plane_fraction(r)) * (2.0f * yuv_v_max) - yuv_v_max;
        for (int c = 0; c < plane_size; ++c) put_range_color8(out, r * plane_size + c, yuv_to_rgb(luma, us[c], v), dim);
    }
}

void ypbpr_plane(float p1, std::span<uint8_t> out) {
    const float luma = clamp01(p1);
    const bool dim = dim_out_of_range.load(std::memory_order_relaxed);
    const Fractions fractions = plane_fractions();
    for (int r = 0; r < plane_size; ++r) {
        const float pr = (1.0f - fractions[r]) - 0.5f;
        for (int c = 0; c < plane_size; ++c) {
            const float pb = fractions[c] - 0.5f;
            put_range_color8(out, r * plane_size + c, ypbpr_to_rgb(luma, pb, pr), dim);
        }
    }
}

void munsell_ring(float p1, float p2, std::span<uint8_t> out) {
    // The ring spans radii 78 to about 110 pixels around the centre, with a
    // one-pixel antialiased edge on both sides; hue 0 at the top, clockwise.
    constexpr float centre = 130.0f;
    constexpr float outer_radius = 109.850006f;
    constexpr float inner_radius = 78.0f;
    constexpr float degrees_per_radian = 180.0f / std::numbers::pi_v<float>;
    const float value = p1 * 10.0f;
    const float chroma = p2 * munsell_max_chroma;
    for (int r = 0; r < plane_size; ++r) {
        const float dy = static_cast<float>(r) + 0.5f - centre;
        for (int c = 0; c < plane_size; ++c) {
            const float dx = static_cast<float>(c) + 0.5f - centre;
            const float d = std::hypot(dx, dy);
            const float coverage = clamp01(0.5f - (d - outer_radius)) * clamp01(d - inner_radius + 0.5f);
            if (coverage == 0.0f) {
                put(out, r * plane_size + c, 0, 0, 0, 0);
                continue;
            }
            float angle = std::fmod(std::atan2(dx, -dy) * degrees_per_radian, 360.0f);
            if (angle < 0.0f) angle += 360.0f;
            const Rgb8 rgb = to_rgb8(munsell_to_rgb(angle / munsell_hue_degrees, value, chroma));
            put(out, r * plane_size + c, rgb.r, rgb.g, rgb.b, static_cast<uint8_t>(coverage * 255.0f));
        }
    }
}

}  // namespace

void fill_hue_ramp(std::span<uint8_t> out) {
    if (!fits(out, 1, strip_ramp_length)) return;
    for (int j = 0; j < strip_ramp_length; ++j) {
        const Rgb8 c = hue_color8(360.0f * (1.0f - static_cast<float>(j) / 255.0f), 0.8f);
        put(out, j, c.r, c.g, c.b, 255);
    }
}

void fill_gray_ramp(std::span<uint8_t> out) {
    if (!fits(out, 1, strip_ramp_length)) return;
    for (int j = 0; j < strip_ramp_length; ++j) {
        const auto level = static_cast<uint8_t>(255 - j);
        put(out, j, level, level, level, 255);
    }
}

void fill_alpha_ramp(std::span<uint8_t> out) {
    if (!fits(out, 1, strip_ramp_length)) return;
    for (int j = 0; j < strip_ramp_length; ++j) put(out, j, 255, 255, 255, static_cast<uint8_t>(255 - j));
}

void fill_white_ramp(std::span<uint8_t> out) {
    if (!fits(out, area_ramp_length, 1)) return;
    for (int c = 0; c < area_ramp_length; ++c) {
        const float a = std::floor(255.0f * (1.0f - static_cast<float>(c) / static_cast<float>(area_ramp_length)));
        put(out, c, 255, 255, 255, static_cast<uint8_t>(a));
    }
}

void fill_black_ramp(std::span<uint8_t> out) {
    if (!fits(out, 1, area_ramp_length)) return;
    for (int r = 0; r < area_ramp_length; ++r) {
        const float a = std::floor(255.0f * static_cast<float>(r) / static_cast<float>(area_ramp_length));
        put(out, r, 0, 0, 0, static_cast<uint8_t>(a));
    }
}

void fill_hsl_plane(float hue, std::span<uint8_t> out) {
    if (!fits(out, plane_size, plane_size)) return;
    const HueSector sector = hue_sector(hue);
    const Fractions fractions = plane_fractions();
    for (int r = 0; r < plane_size; ++r) {
        const float lightness = 1.0f - fractions[r];
        const float chroma_scale = 1.0f - std::fabs(2.0f * lightness - 1.0f);
        for (int c = 0; c < plane_size; ++c) {
            // hsl_to_rgb with the hue's sector and the row's lightness held.
            const float chroma = chroma_scale * fractions[c];
            const Rgb p = sector_rgb(sector, chroma, lightness - 0.5f * chroma);
            put(out, r * plane_size + c, fast_to_byte(p.r), fast_to_byte(p.g), fast_to_byte(p.b), 255);
        }
    }
}

void fill_gray_plane(std::span<uint8_t> out) {
    if (!fits(out, plane_size, plane_size)) return;
    for (int r = 0; r < plane_size; ++r) {
        for (int c = 0; c < plane_size; ++c) {
            const uint8_t level = to_byte(plane_fraction(c));
            put(out, r * plane_size + c, level, level, level, 255);
        }
    }
}

void fill_format_plane(PlaneKind kind, float p1, float p2, std::span<uint8_t> out) {
    if (!fits(out, plane_size, plane_size)) return;
    switch (kind) {
        case PlaneKind::CMYK: cmyk_plane(p1, p2, out); break;
        case PlaneKind::HWB: hwb_plane(p1, out); break;
        case PlaneKind::OKLCH: oklch_plane(p1, out); break;
        case PlaneKind::YUV: yuv_plane(p1, out); break;
        case PlaneKind::YPBPR: ypbpr_plane(p1, out); break;
        case PlaneKind::MUNSELL: munsell_ring(p1, p2, out); break;
    }
}

void fill_chart_texture(std::span<uint8_t> out) {
    if (!fits(out, chart_texture_width, chart_texture_height)) return;
    // One texture pixel in x and in y.
    constexpr double step_x = 0.00142734375;
    constexpr double step_y = 0.0014268502581755594;
    constexpr double towards_white = 0.02;
    for (int r = 0; r < chart_texture_height; ++r) {
        const double y = 0.8338 - (r + 0.5) / chart_texture_height * 0.829;
        // The locus crossings of this row and of the rows one pixel above and
        // below, shared by every pixel of the row.
        const LocusRow row = locus_row(y);
        const LocusRow above = locus_row(y + step_y);
        const LocusRow below = locus_row(y - step_y);
        for (int c = 0; c < chart_texture_width; ++c) {
            const double x = 0.0039 + 0.7308 * (c + 0.5) / chart_texture_width;
            Rgb8 p = y > 0.000000001 && row.contains(x) ? chromaticity_color8(x, y) : Rgb8{0, 0, 0};
            const bool black = p.r == 0 && p.g == 0 && p.b == 0;
            if (black && (row.contains(x + step_x) || row.contains(x - step_x) || above.contains(x) ||
                          below.contains(x)))
                p = chart_color8(x + (chart_white.x - x) * towards_white, y + (chart_white.y - y) * towards_white);
            const bool empty = p.r == 0 && p.g == 0 && p.b == 0;
            put(out, r * chart_texture_width + c, p.r, p.g, p.b, empty ? 0 : 255);
        }
    }
}
