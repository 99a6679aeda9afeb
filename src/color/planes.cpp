/*
 * Fills caller-owned RGBA buffers, four bytes per pixel in row order, with ramps, color planes,
 * the Munsell ring and the chromaticity chart. The public fillers first check the buffer with fits
 * and return without writing when it is too small; the helpers behind them write unchecked, so a
 * new entry point needs the same check. Planes computed in floats collect a row of channels and
 * pass it to the row functions of plane_rows, OKLCH goes through byte tables or AVX2, and the rest
 * write pixel by pixel. The OKLCH geometry and the ring geometry do not depend on the parameters
 * and are kept after their first use.
 */
#include "color/planes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "color/byte_steps.h"
#include "color/convert.h"
#include "color/display_range.h"
#include "color/munsell.h"
#include "color/plane_rows.h"

namespace {

// Widened to size_t before multiplying, so the product is not formed in int. A larger buffer is
// accepted, and its tail is left as it was.
bool fits(std::span<uint8_t> out, int width, int height) {
    return out.size() >= static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
}

// The index counts pixels, not bytes, and is not checked against the span.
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

// A NaN comes through unchanged because both comparisons are false, which is why some planes test
// for finite values after clamping.
float clamp01(float x) { return std::clamp(x, 0.0f, 1.0f); }

// plane_fraction of every column (or row), computed once per plane.
using Fractions = std::array<float, plane_size>;

// The values start at 0 and stop one step short of 1, so a plane's last row and column do not show
// the full parameter.
Fractions plane_fractions() {
    Fractions f;
    for (int i = 0; i < plane_size; ++i) f[i] = plane_fraction(i);
    return f;
}

// range_color8: a color with every channel within 0..1 is in range, so only
// the others need its range test, and only when dimming is on.
void put_range_color8(std::span<uint8_t> out, int index, const Rgb& rgb, bool dim) {
    const bool inside = std::min({rgb.r, rgb.g, rgb.b}) >= 0.0f && std::max({rgb.r, rgb.g, rgb.b}) <= 1.0f;
    if (dim && !inside) {
        put(out, index, range_color8(rgb.r, rgb.g, rgb.b, dim));
        return;
    }
    put(out, index, fast_to_byte(clamp01(rgb.r)), fast_to_byte(clamp01(rgb.g)), fast_to_byte(clamp01(rgb.b)), 255);
}

// Cyan grows along the columns, magenta falls down the rows and yellow is held at p1. Red
// therefore depends only on the column, green only on the row and blue on neither, so each byte is
// computed once and the inner loop only stores. These colors cannot leave 0..1, so there is no
// dimming.
void cmyk_plane(float p1, float p2, std::span<uint8_t> out) {
    const float key = 1.0f - clamp01(p2);
    const uint8_t blue = to_byte(key * (1.0f - clamp01(p1)));
    std::array<uint8_t, plane_size> reds;
    for (int c = 0; c < plane_size; ++c) reds[c] = to_byte(key * (1.0f - plane_fraction(c)));
    for (int r = 0; r < plane_size; ++r) {
        // The row fraction is already one minus the magenta, so the top row, with full magenta,
        // has no green.
        const uint8_t green = to_byte(key * static_cast<float>(r) / static_cast<float>(plane_size));
        for (int c = 0; c < plane_size; ++c) put(out, r * plane_size + c, reds[c], green, blue, 255);
    }
}

// dim_channel8's float steps before its byte.
float dim_level(float x) { return (x - 0.08f) * 0.22f + 0.08f; }

// p1 is the hue as a fraction of a turn. Its pure color is the same for the whole plane and is
// worked out once; whiteness grows to the right and blackness downwards.
void hwb_plane(float p1, bool dim, std::span<uint8_t> out) {
    const Rgb pure = hsv_to_rgb(p1 * 360.0f, 1.0f, 1.0f);
    const Fractions fractions = plane_fractions();
    std::array<float, plane_size> reds, greens, blues;
    for (int r = 0; r < plane_size; ++r) {
        const float blackness = fractions[r];
        for (int c = 0; c < plane_size; ++c) {
            const float whiteness = fractions[c];
            const Rgb rgb = hwb_to_rgb_from_pure(pure, whiteness, blackness);
            // range_pixel's rule, as the levels that fast_to_byte turns into its bytes.
            const bool dimmed = dim && !(whiteness + blackness <= 1.0f);
            // Whiteness and blackness that add up to more than 1 are what counts as out of range
            // here: 0.6 and 0.5 make 1.1 and are dimmed, while 0.6 and 0.4 are not. The channels
            // are not tested, unlike in the YUV and YPbPr planes.
            reds[c] = dimmed ? dim_level(rgb.r) : rgb.r;
            greens[c] = dimmed ? dim_level(rgb.g) : rgb.g;
            blues[c] = dimmed ? dim_level(rgb.b) : rgb.b;
        }
        put_opaque_row(reds.data(), greens.data(), blues.data(), out.data() + static_cast<size_t>(r) * plane_size * 4);
    }
}

// One row of the OKLCH plane's linear channels, in plain arrays; the byte
// lookups follow in a second pass.
struct OklchRow {
    alignas(32) std::array<double, plane_size> r, g, b;
};

// Turns the polar chroma and hue into the a and b of OKLab, with the hue held for the row. The
// AVX2 rows repeat this arithmetic in the same order, so a change here has to be made there too.
void oklch_row_linear(double lightness, double cos_h, double sin_h, const std::array<double, plane_size>& chromas,
                      OklchRow& row) {
    for (int c = 0; c < plane_size; ++c) {
        const LinearRgb lin = oklab_to_linear(lightness, chromas[c] * cos_h, chromas[c] * sin_h);
        row.r[c] = lin.r;
        row.g[c] = lin.g;
        row.b[c] = lin.b;
    }
}

// range_pixel of linear_to_rgb of a row's linear channels, by table.
template <bool clamped>
void oklch_row_bytes(const OklchRow& row, const UnitByteSteps<double>& plain, const UnitByteSteps<double>& dimmed,
                     bool dim, uint8_t* p) {
    // Linear channels may overshoot this little and still count as displayable.
    constexpr double margin = 0.002;
    for (int c = 0; c < plane_size; ++c, p += 4) {
        const double lr = row.r[c], lg = row.g[c], lb = row.b[c];
        // Bitwise on purpose: no branch on the data.
        const int in_range = static_cast<int>(std::min(std::min(lr, lg), lb) >= -margin) &
                             static_cast<int>(std::max(std::max(lr, lg), lb) <= 1.0 + margin);
        // With dimming off the second operand is 1, so the plain table is taken whatever the range
        // test says. With dimming on, only in-range pixels get it. One table serves all three
        // channels of a pixel.
        const UnitByteSteps<double>& bytes = *((in_range | static_cast<int>(!dim)) != 0 ? &plain : &dimmed);
        // Decided at compile time, so the loop carries no test for the kind of table.
        if constexpr (clamped) {
            p[0] = clamped_step_byte(bytes, lr);
            p[1] = clamped_step_byte(bytes, lg);
            p[2] = clamped_step_byte(bytes, lb);
        } else {
            p[0] = step_byte(bytes, lr);
            p[1] = step_byte(bytes, lg);
            p[2] = step_byte(bytes, lb);
        }
        p[3] = 255;
    }
}

// Built once, on the first call, and shared by the table path and the AVX2 path, so both start
// from identical numbers.
const OklchGeometry& oklch_geometry() {
    static const OklchGeometry geometry = [] {
        OklchGeometry g;
        for (int c = 0; c < plane_size; ++c)
            g.chromas[c] = oklch_chroma_span * static_cast<float>(c) / static_cast<float>(plane_size);
        for (int r = 0; r < plane_size; ++r) {
            // The hue falls from 360 degrees in the top row towards 0 at the bottom, with 180
            // halfway down. The factor below is pi / 180.
            const double hue = (1.0f - plane_fraction(r)) * 360.0f;
            const double angle = hue * 0.017453292519943295;
            g.cosines[r] = std::cos(angle);
            g.sines[r] = std::sin(angle);
        }
        return g;
    }();
    return geometry;
}

void oklch_plane(float p1, bool dim, std::span<uint8_t> out, [[maybe_unused]] bool allow_avx2) {
    // A NaN parameter is still NaN here. The finite test below then keeps it away from the AVX2
    // rows, which require finite lightness, and it takes the table path instead.
    const double lightness = clamp01(p1);
    const OklchGeometry& geometry = oklch_geometry();
#if defined(ZED_OKLCH_AVX2)
    // oklch_avx2_usable also requires exact octave tables. If any of these conditions fails, the
    // table path below draws the whole plane.
    if (allow_avx2 && std::isfinite(lightness) && oklch_avx2_usable()) {
        oklch_plane_avx2(lightness, dim, geometry, out.data());
        return;
    }
#endif
    const UnitByteSteps<double>& plain = srgb_byte_steps();
    const UnitByteSteps<double>& dimmed = srgb_dim_byte_steps();
    OklchRow row;
    for (int r = 0; r < plane_size; ++r) {
        uint8_t* p = out.data() + static_cast<size_t>(r) * plane_size * 4;
        oklch_row_linear(lightness, geometry.cosines[r], geometry.sines[r], geometry.chromas, row);
        // The clamped lookup is used only if both tables allow it, since a single row may read
        // from both.
        if (plain.clamped && dimmed.clamped)
            oklch_row_bytes<true>(row, plain, dimmed, dim, p);
        else
            oklch_row_bytes<false>(row, plain, dimmed, dim, p);
    }
}

// p1 is the luma. U runs from -yuv_u_max at the left edge and V from yuv_v_max at the top, so the
// neutral color, where both are 0, lies at the middle column and row.
void yuv_plane(float p1, bool dim, std::span<uint8_t> out) {
    const float luma = clamp01(p1);
    std::array<float, plane_size> us;
    for (int c = 0; c < plane_size; ++c)
        us[c] = -yuv_u_max + (2.0f * yuv_u_max) * static_cast<float>(c) / static_cast<float>(plane_size);
    std::array<float, plane_size> reds, greens, blues;
    for (int r = 0; r < plane_size; ++r) {
        const float v = (1.0f - plane_fraction(r)) * (2.0f * yuv_v_max) - yuv_v_max;
        // The SSE2 form of put_range_row would turn NaN channels into 0 where the scalar clamp
        // keeps them. A NaN luma therefore goes pixel by pixel through the full conversion.
        if (!std::isfinite(luma)) {
            for (int c = 0; c < plane_size; ++c)
                put_range_color8(out, r * plane_size + c, yuv_to_rgb(luma, us[c], v), dim);
            continue;
        }
        // yuv_to_rgb, term by term in its order.
        const ColorDifferences& d = yuv_differences;
        for (int c = 0; c < plane_size; ++c) {
            reds[c] = differences_red(d, luma, v);
            greens[c] = differences_green(d, luma, us[c], v);
            blues[c] = differences_blue(d, luma, us[c]);
        }
        put_range_row(reds.data(), greens.data(), blues.data(), dim, out.data() + static_cast<size_t>(r) * plane_size * 4);
    }
}

// Built like yuv_plane, but both color differences span -0.5 to 0.5: Pb rises to the right and Pr
// falls from 0.5 in the top row.
void ypbpr_plane(float p1, bool dim, std::span<uint8_t> out) {
    const float luma = clamp01(p1);
    const Fractions fractions = plane_fractions();
    std::array<float, plane_size> reds, greens, blues;
    for (int r = 0; r < plane_size; ++r) {
        // Held for the row, because only Pb changes from column to column.
        const float pr = (1.0f - fractions[r]) - 0.5f;
        if (!std::isfinite(luma)) {
            for (int c = 0; c < plane_size; ++c)
                put_range_color8(out, r * plane_size + c, ypbpr_to_rgb(luma, fractions[c] - 0.5f, pr), dim);
            continue;
        }
        // ypbpr_to_rgb, term by term in its order.
        const ColorDifferences& d = ypbpr_differences;
        for (int c = 0; c < plane_size; ++c) {
            const float pb = fractions[c] - 0.5f;
            reds[c] = differences_red(d, luma, pr);
            greens[c] = differences_green(d, luma, pb, pr);
            blues[c] = differences_blue(d, luma, pb);
        }
        put_range_row(reds.data(), greens.data(), blues.data(), dim, out.data() + static_cast<size_t>(r) * plane_size * 4);
    }
}

// What a Munsell ring pixel keeps whatever the value and chroma: its
// coverage byte and the HSV hue sector of its angle. Pixels the ring does not
// cover at all (a coverage byte of 0 may still be covered a little) have no
// sector.
inline constexpr uint8_t outside_ring = 255;

// The defaults describe a pixel outside the ring, so the geometry only has to fill in the pixels
// that are covered.
struct RingPixel {
    float middle_factor = 0;
    uint8_t alpha = 0;
    uint8_t sector = outside_ring;
};

// The ring's geometry, worked out once: the angles and distances are the
// costly part of the ring, and they do not change with the held parameters.
const std::vector<RingPixel>& munsell_ring_geometry() {
    static const std::vector<RingPixel> pixels = [] {
        // The ring spans radii 78 to about 110 pixels around the centre, with a
        // one-pixel antialiased edge on both sides; hue 0 at the top, clockwise.
        constexpr float centre = 130.0f;
        constexpr float outer_radius = 109.850006f;
        constexpr float inner_radius = 78.0f;
        constexpr float degrees_per_radian = 180.0f / std::numbers::pi_v<float>;
        std::vector<RingPixel> ring(static_cast<size_t>(plane_size) * plane_size);
        for (int r = 0; r < plane_size; ++r) {
            // The half moves the measurement from the pixel's corner to its centre.
            const float dy = static_cast<float>(r) + 0.5f - centre;
            for (int c = 0; c < plane_size; ++c) {
                const float dx = static_cast<float>(c) + 0.5f - centre;
                const float d = std::hypot(dx, dy);
                // Each factor is a one-pixel linear ramp centred on its radius. On the inner side,
                // distance 77.5 gives 0, 78 gives 0.5 and 78.5 gives 1; the outer side falls in
                // the same way around its own radius.
                const float coverage = clamp01(0.5f - (d - outer_radius)) * clamp01(d - inner_radius + 0.5f);
                // Skipping leaves the default sector, which munsell_ring draws as fully
                // transparent.
                if (coverage == 0.0f) continue;
                // Passing dx first and -dy second puts 0 degrees at the top and makes angles grow
                // clockwise. atan2 returns negative angles for the left half, so a pixel directly
                // left of the centre comes out as -90 and is lifted to 270.
                float angle = std::fmod(std::atan2(dx, -dy) * degrees_per_radian, 360.0f);
                if (angle < 0.0f) angle += 360.0f;
                // munsell_to_rgb's hue through hsv_to_rgb's sector.
                const HueSector sector = hue_sector(angle / munsell_hue_degrees * munsell_hue_degrees);
                RingPixel& p = ring[static_cast<size_t>(r) * plane_size + c];
                p.middle_factor = sector.middle_factor;
                // Truncated, not rounded: a coverage of 0.003 gives alpha 0, yet the pixel still
                // gets a sector and so a color.
                p.alpha = static_cast<uint8_t>(coverage * 255.0f);
                p.sector = static_cast<uint8_t>(sector.sector);
            }
        }
        return ring;
    }();
    return pixels;
}

void munsell_ring(float p1, float p2, std::span<uint8_t> out) {
    // munsell_to_rgb's saturation and value, and hsv_to_rgb's chroma and
    // offset from them, are the same for every pixel.
    const MunsellSaturationValue sv = munsell_saturation_value(p1 * 10.0f, p2 * munsell_max_chroma);
    // The brightest channel is chroma + offset and the darkest is offset alone. With p1 0.8 and p2
    // 0.4, the Munsell value is 8 and the chroma 12, so saturation is 0.5 and value 0.8; chroma
    // and offset are then both 0.4, and the channels lie between 0.4 and 0.8.
    const float chroma = sv.saturation * sv.value;
    const float offset = sv.value - chroma;
    const std::vector<RingPixel>& ring = munsell_ring_geometry();
    // Each ring entry maps to the pixel with the same index, and uncovered ones are written too,
    // so nothing of the buffer's earlier content remains in the plane.
    for (size_t i = 0; i < ring.size(); ++i) {
        const RingPixel& p = ring[i];
        if (p.sector == outside_ring) {
            put(out, static_cast<int>(i), 0, 0, 0, 0);
            continue;
        }
        const Rgb rgb = sector_rgb(HueSector{p.sector, p.middle_factor}, chroma, offset);
        put(out, static_cast<int>(i), fast_to_byte(rgb.r), fast_to_byte(rgb.g), fast_to_byte(rgb.b), p.alpha);
    }
}

}  // namespace

void fill_hue_ramp(std::span<uint8_t> out) {
    if (!fits(out, 1, strip_ramp_length)) return;
    for (int j = 0; j < strip_ramp_length; ++j) {
        // Runs downwards from hue 360. Dividing by 255 makes entry 255 land exactly on hue 0.
        const Rgb8 c = hue_color8(360.0f * (1.0f - static_cast<float>(j) / 255.0f), 0.8f);
        put(out, j, c.r, c.g, c.b, 255);
    }
}

void fill_gray_ramp(std::span<uint8_t> out) {
    if (!fits(out, 1, strip_ramp_length)) return;
    for (int j = 0; j < strip_ramp_length; ++j) {
        // Starts at white and loses one level per entry. The cast would wrap beyond 256 entries,
        // so the strip must not be longer than that.
        const auto level = static_cast<uint8_t>(255 - j);
        put(out, j, level, level, level, 255);
    }
}

void fill_alpha_ramp(std::span<uint8_t> out) {
    if (!fits(out, 1, strip_ramp_length)) return;
    // The color stays white and only alpha falls, from opaque at the top, one level per entry.
    for (int j = 0; j < strip_ramp_length; ++j) put(out, j, 255, 255, 255, static_cast<uint8_t>(255 - j));
}

void fill_white_ramp(std::span<uint8_t> out) {
    if (!fits(out, area_ramp_length, 1)) return;
    for (int c = 0; c < area_ramp_length; ++c) {
        // Opaque at the left. The fraction stays below 1, so the formula does not reach its zero
        // end; halfway along, 127.5 is floored to 127.
        const float a = std::floor(255.0f * (1.0f - static_cast<float>(c) / static_cast<float>(area_ramp_length)));
        put(out, c, 255, 255, 255, static_cast<uint8_t>(a));
    }
}

void fill_black_ramp(std::span<uint8_t> out) {
    if (!fits(out, 1, area_ramp_length)) return;
    for (int r = 0; r < area_ramp_length; ++r) {
        // The vertical counterpart in black: transparent in the first row and more opaque further
        // down, again without reaching 255.
        const float a = std::floor(255.0f * static_cast<float>(r) / static_cast<float>(area_ramp_length));
        put(out, r, 0, 0, 0, static_cast<uint8_t>(a));
    }
}

void fill_hsl_plane(float hue, std::span<uint8_t> out) {
    if (!fits(out, plane_size, plane_size)) return;
    const HueSector sector = hue_sector(hue);
    const Fractions fractions = plane_fractions();
    // sector_rgb's three values of a row, and which of them each channel takes.
    std::array<float, plane_size> top, middle, bottom;
    // Each entry lists the sources of red, green and blue for one sector. In sector 1 green is the
    // largest channel, red the middle one and blue the smallest. The pointers are set up once,
    // while the arrays behind them are refilled for every row.
    const std::array<const float*, 3> order[6] = {
        {top.data(), middle.data(), bottom.data()}, {middle.data(), top.data(), bottom.data()},
        {bottom.data(), top.data(), middle.data()}, {bottom.data(), middle.data(), top.data()},
        {middle.data(), bottom.data(), top.data()}, {top.data(), bottom.data(), middle.data()},
    };
    // The clamp keeps the index inside the table whatever sector comes back.
    const std::array<const float*, 3>& channels = order[std::clamp(sector.sector, 0, 5)];
    for (int r = 0; r < plane_size; ++r) {
        const float lightness = 1.0f - fractions[r];
        // The widest chroma this lightness allows: 0 at black and white, 1 at lightness 0.5. At
        // lightness 0.75 it is 0.5, so saturation 0.8 gives chroma 0.4, offset 0.55 and channels
        // from 0.55 to 0.95.
        const float chroma_scale = 1.0f - std::fabs(2.0f * lightness - 1.0f);
        for (int c = 0; c < plane_size; ++c) {
            // hsl_to_rgb with the hue's sector and the row's lightness held.
            const float chroma = chroma_scale * fractions[c];
            const float offset = lightness - 0.5f * chroma;
            top[c] = chroma + offset;
            middle[c] = chroma * sector.middle_factor + offset;
            bottom[c] = offset;
        }
        put_opaque_row(channels[0], channels[1], channels[2], out.data() + static_cast<size_t>(r) * plane_size * 4);
    }
}

void fill_gray_plane(std::span<uint8_t> out) {
    if (!fits(out, plane_size, plane_size)) return;
    for (int r = 0; r < plane_size; ++r) {
        for (int c = 0; c < plane_size; ++c) {
            // The level depends on the column alone, so all rows are alike, dark at the left and
            // lighter to the right.
            const uint8_t level = to_byte(plane_fraction(c));
            put(out, r * plane_size + c, level, level, level, 255);
        }
    }
}

// The size check here covers all the plane helpers. p2 matters only to CMYK and the Munsell ring,
// and those two ignore dim.
void fill_format_plane(PlaneKind kind, float p1, float p2, bool dim, std::span<uint8_t> out) {
    if (!fits(out, plane_size, plane_size)) return;
    switch (kind) {
        case PlaneKind::CMYK: cmyk_plane(p1, p2, out); break;
        case PlaneKind::HWB: hwb_plane(p1, dim, out); break;
        case PlaneKind::OKLCH: oklch_plane(p1, dim, out, true); break;
        case PlaneKind::YUV: yuv_plane(p1, dim, out); break;
        case PlaneKind::YPBPR: ypbpr_plane(p1, dim, out); break;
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
        // Samples at pixel centres, with y falling from the top row down because the chart's y
        // axis points up.
        const double y = 0.8338 - (r + 0.5) / chart_texture_height * 0.829;
        // The locus crossings of this row and of the rows one pixel above and
        // below, shared by every pixel of the row.
        const LocusRow row = locus_row(y);
        const LocusRow above = locus_row(y + step_y);
        const LocusRow below = locus_row(y - step_y);
        for (int c = 0; c < chart_texture_width; ++c) {
            const double x = 0.0039 + 0.7308 * (c + 0.5) / chart_texture_width;
            // The row's stored crossings stand in for locus_contains, which would walk the whole
            // polygon again for each pixel. The y test guards the division in chromaticity_color8.
            Rgb8 p = y > 0.000000001 && row.contains(x) ? chromaticity_color8(x, y) : Rgb8{0, 0, 0};
            const bool black = p.r == 0 && p.g == 0 && p.b == 0;
            // An empty pixel with an inside neighbor left, right, above or below becomes part of a
            // one-pixel rim. Its color is read 2% of the way towards white: x 0.7127 moves to
            // 0.7047. The moved point has a different y, so the row's crossings no longer apply
            // and chart_color8 makes its own test; if the point is still outside, the pixel stays
            // black.
            if (black && (row.contains(x + step_x) || row.contains(x - step_x) || above.contains(x) ||
                          below.contains(x)))
                p = chart_color8(x + (chart_white.x - x) * towards_white, y + (chart_white.y - y) * towards_white);
            // Tested again because the rim step may have given the pixel a color. Black doubles as
            // the mark for no color, so it is what makes a pixel transparent.
            const bool empty = p.r == 0 && p.g == 0 && p.b == 0;
            put(out, r * chart_texture_width + c, p.r, p.g, p.b, empty ? 0 : 255);
        }
    }
}

// Draws the same plane as the OKLCH case of fill_format_plane, but with the AVX2 branch ruled out,
// so the table path runs on any processor.
void fill_oklch_plane_without_avx2(float p1, bool dim, std::span<uint8_t> out) {
    if (!fits(out, plane_size, plane_size)) return;
    oklch_plane(p1, dim, out, false);
}
