#include "shell/gfx_soft.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace shell {

namespace {

constexpr float inv_255 = 1.0f / 255.0f;

// Pixels and colors one per SSE register, lanes r, g, b, a. Every lane goes
// through the same float operations, in the same order, as the scalar code
// each helper names, so the results are the same to the bit.
__m128 load_bytes(const uint8_t* p) {
    uint32_t word;
    std::memcpy(&word, p, 4);
    const __m128i zero = _mm_setzero_si128();
    const __m128i bytes = _mm_cvtsi32_si128(static_cast<int>(word));
    return _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, zero), zero));
}

__m128 load_color(const FragmentColor& c) { return _mm_setr_ps(c.r, c.g, c.b, c.a); }


static_assert(sizeof(FragmentColor) == 4 * sizeof(float));

// One 16-byte store: a later 16-byte load of the color can take it straight
// from the store (two 8-byte halves, as a returned struct is written, could not).
void store_to(FragmentColor* out, __m128 v) { std::memcpy(static_cast<void*>(out), &v, sizeof *out); }

FragmentColor store_color(__m128 v) {
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, v);
    FragmentColor c;
    std::memcpy(&c, lanes, sizeof c);
    return c;
}

// std::floor for -2^31 < x < 2^31, signed zero included, without the library
// call.
float floor_small(float x) {
    const int i = static_cast<int>(x);
    const float t = static_cast<float>(i) > x ? static_cast<float>(i - 1) : static_cast<float>(i);
    return std::copysign(t, x);
}

// Texel centres sit at (i + 0.5) / size. The limits also turn NaN into a
// finite coordinate before the conversion to int.
float texel_coordinate(float t, int size) {
    const float high = static_cast<float>(size);
    t = t * high - 0.5f;
    t = t > -1.0f ? t : -1.0f;
    return t < high ? t : high;
}

// One axis of a bilinear lookup: the two texels and the weight of the second.
struct Taps {
    int first, second;
    float weight;
};

Taps taps(float t, int size) {
    const float c = texel_coordinate(t, size);
    const float f = floor_small(c);
    const int i = static_cast<int>(f);
    return {std::clamp(i, 0, size - 1), std::clamp(i + 1, 0, size - 1), c - f};
}

// top = t00 + (t10 - t00) * ax on each lane.
__m128 lerp_texels(const uint8_t* a, const uint8_t* b, __m128 weight) {
    const __m128 first = load_bytes(a);
    return _mm_add_ps(first, _mm_mul_ps(_mm_sub_ps(load_bytes(b), first), weight));
}

__m128 sample_lanes(const TextureSampler& t, float u, float v) {
    const uint8_t* rgba = t.rgba;
    const int width = t.width, height = t.height;
    if (!rgba || width <= 0 || height <= 0) return _mm_setr_ps(0, 0, 0, 1);
    if (width == 1 && height == 1) return _mm_mul_ps(load_bytes(rgba), _mm_set1_ps(inv_255));
    const Taps x = taps(u, width), y = taps(v, height);
    const uint8_t* row0 = rgba + static_cast<size_t>(y.first) * width * 4;
    const uint8_t* row1 = rgba + static_cast<size_t>(y.second) * width * 4;
    const __m128 ax = _mm_set1_ps(x.weight);
    const __m128 top = lerp_texels(row0 + x.first * 4, row0 + x.second * 4, ax);
    const __m128 bottom = lerp_texels(row1 + x.first * 4, row1 + x.second * 4, ax);
    // (top + (bottom - top) * ay) / 255
    return _mm_mul_ps(_mm_add_ps(top, _mm_mul_ps(_mm_sub_ps(bottom, top), _mm_set1_ps(y.weight))),
                      _mm_set1_ps(inv_255));
}

// floor_small on every lane (|x| < 2^31).
__m128 floor_lanes(__m128 x) {
    const __m128 t = _mm_cvtepi32_ps(_mm_cvttps_epi32(x));
    const __m128 down = _mm_sub_ps(t, _mm_and_ps(_mm_cmpgt_ps(t, x), _mm_set1_ps(1.0f)));
    const __m128 sign = _mm_set1_ps(-0.0f);
    return _mm_or_ps(_mm_andnot_ps(sign, down), _mm_and_ps(sign, x));  // copysign
}

// sample_lanes at (u[i], v) for every i: the vertical taps are worked out
// once, the horizontal ones four pixels at a time, as taps() computes them
// (the clamps on whole-number floats before the conversion give the same
// integers). When both rows are the same texel row, bottom equals top and
// the vertical step adds (bottom - top) * ay = 0, so top / 255 is the result.
void sample_lanes_row(const TextureSampler& t, const float* u, float v, int count,
                      FragmentColor* out) {
    const uint8_t* rgba = t.rgba;
    const int width = t.width, height = t.height;
    if (!rgba || width <= 0 || height <= 0 || (width == 1 && height == 1)) {
        const __m128 c = sample_lanes(t, 0.0f, v);
        for (int i = 0; i < count; ++i) store_to(out + i, c);
        return;
    }
    const Taps y = taps(v, height);
    const uint8_t* row0 = rgba + static_cast<size_t>(y.first) * width * 4;
    const uint8_t* row1 = rgba + static_cast<size_t>(y.second) * width * 4;
    const __m128 ay = _mm_set1_ps(y.weight), scale = _mm_set1_ps(inv_255);
    const __m128 size = _mm_set1_ps(static_cast<float>(width));
    const __m128 last = _mm_set1_ps(static_cast<float>(width - 1));
    const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f);
    constexpr int block = 64;
    alignas(16) int32_t first[block], second[block];
    alignas(16) float weight[block];
    for (int base = 0; base < count; base += block) {
        const int n = std::min(block, count - base);
        for (int i = 0; i < n; i += 4) {
            __m128 c;
            if (i + 4 <= n) {
                c = _mm_loadu_ps(u + base + i);
            } else {
                float lanes[4] = {0, 0, 0, 0};
                std::memcpy(lanes, u + base + i, sizeof(float) * (n - i));
                c = _mm_loadu_ps(lanes);
            }
            c = _mm_sub_ps(_mm_mul_ps(c, size), _mm_set1_ps(0.5f));
            c = _mm_min_ps(_mm_max_ps(c, _mm_set1_ps(-1.0f)), size);
            const __m128 f = floor_lanes(c);
            _mm_store_ps(weight + i, _mm_sub_ps(c, f));
            const __m128 f0 = _mm_min_ps(_mm_max_ps(f, zero), last);
            const __m128 f1 = _mm_min_ps(_mm_max_ps(_mm_add_ps(f, one), zero), last);
            _mm_store_si128(reinterpret_cast<__m128i*>(first + i),
                            _mm_slli_epi32(_mm_cvttps_epi32(f0), 2));
            _mm_store_si128(reinterpret_cast<__m128i*>(second + i),
                            _mm_slli_epi32(_mm_cvttps_epi32(f1), 2));
        }
        FragmentColor* o = out + base;
        if (row0 == row1) {
            for (int i = 0; i < n; ++i) {
                const __m128 top =
                    lerp_texels(row0 + first[i], row0 + second[i], _mm_set1_ps(weight[i]));
                store_to(o + i, _mm_mul_ps(top, scale));
            }
            continue;
        }
        for (int i = 0; i < n; ++i) {
            const __m128 ax = _mm_set1_ps(weight[i]);
            const __m128 top = lerp_texels(row0 + first[i], row0 + second[i], ax);
            const __m128 bottom = lerp_texels(row1 + first[i], row1 + second[i], ax);
            store_to(o + i,
                     _mm_mul_ps(_mm_add_ps(top, _mm_mul_ps(_mm_sub_ps(bottom, top), ay)), scale));
        }
    }
}

}  // namespace

FragmentColor TextureSampler::sample(float u, float v) const {
    return store_color(sample_lanes(*this, u, v));
}

namespace soft {
namespace {

// Vertices snap to 1/256 pixel, as GPUs do; edge tests are then exact
// integer arithmetic, so a shared edge never leaves a gap or covers twice.
constexpr int subpixel_bits = 8;
constexpr int64_t subpixel_one = int64_t{1} << subpixel_bits;
constexpr int64_t subpixel_half = subpixel_one / 2;
constexpr float coordinate_limit = 1 << 20;  // pixels; keeps edge products in 64 bits

struct Clip {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // half-open, pixels
};

// attribute(x, y) = c + dx * x + dy * y, in pixel coordinates.
struct Plane {
    double c = 0, dx = 0, dy = 0;
};

struct Planes {
    Plane u, v, r, g, b, a;
};

int64_t floor_div(int64_t a, int64_t b) {  // b > 0
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

int64_t ceil_div(int64_t a, int64_t b) {  // b > 0
    return -floor_div(-a, b);
}

float clamp01(float v) {
    if (!(v > 0.0f)) return 0.0f;  // also NaN
    return v < 1.0f ? v : 1.0f;
}

uint8_t to_byte(float scaled) {  // scaled in 0..255
    return static_cast<uint8_t>(std::min(scaled + 0.5f, 255.0f));
}

// Source over destination with SRC_ALPHA, ONE_MINUS_SRC_ALPHA, rounded to
// bytes. The framebuffer is opaque like the window's GL framebuffer, which
// has no alpha channel: its alpha always reads 255. One pixel at a time, as
// the per-pixel path blends; the helpers below give the same bytes.
void reference_blend(uint8_t* p, FragmentColor s, bool alpha_blend) {
    const float r = clamp01(s.r), g = clamp01(s.g), b = clamp01(s.b), a = clamp01(s.a);
    if (!alpha_blend || a >= 1.0f) {
        p[0] = to_byte(r * 255.0f);
        p[1] = to_byte(g * 255.0f);
        p[2] = to_byte(b * 255.0f);
        p[3] = 255;
        return;
    }
    if (a <= 0.0f) return;  // leaves the destination exactly as it is
    const float keep = 1.0f - a;
    const float weight = a * 255.0f;
    p[0] = to_byte(r * weight + p[0] * keep);
    p[1] = to_byte(g * weight + p[1] * keep);
    p[2] = to_byte(b * weight + p[2] * keep);
}

// clamp01 on every lane (maxps gives its second operand for NaN).
__m128 clamp01_lanes(__m128 v) {
    return _mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(1.0f));
}

float alpha_lane(__m128 v) { return _mm_cvtss_f32(_mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 3, 3, 3))); }

// to_byte on every lane, packed as r, g, b, a bytes.
uint32_t to_bytes(__m128 scaled) {
    const __m128 rounded = _mm_min_ps(_mm_add_ps(scaled, _mm_set1_ps(0.5f)), _mm_set1_ps(255.0f));
    __m128i i = _mm_cvttps_epi32(rounded);
    i = _mm_packs_epi32(i, i);
    i = _mm_packus_epi16(i, i);
    return static_cast<uint32_t>(_mm_cvtsi128_si32(i));
}

constexpr uint32_t alpha_mask = 0xff000000u;  // the alpha byte of a pixel word (little-endian)

uint32_t load_word(const uint8_t* p) {
    uint32_t word;
    std::memcpy(&word, p, 4);
    return word;
}

void store_word(uint8_t* p, uint32_t word) { std::memcpy(p, &word, 4); }

// The opaque result of a clamped color: to_byte(c * 255) and alpha 255.
uint32_t opaque_word(__m128 clamped) {
    return to_bytes(_mm_mul_ps(clamped, _mm_set1_ps(255.0f))) | alpha_mask;
}

// reference_blend for a clamped color with 0 < a < 1: to_byte(c * weight +
// p * keep) per channel, the destination's alpha kept.
uint32_t blended_word(const uint8_t* p, __m128 weighted, __m128 keep) {
    const uint32_t dst = load_word(p);
    const __m128 mixed = _mm_add_ps(weighted, _mm_mul_ps(load_bytes(p), keep));
    return (to_bytes(mixed) & ~alpha_mask) | (dst & alpha_mask);
}

void blend_lanes(uint8_t* p, __m128 color, bool alpha_blend) {
    const __m128 c = clamp01_lanes(color);
    const float a = alpha_lane(c);
    if (!alpha_blend || a >= 1.0f) {
        store_word(p, opaque_word(c));
        return;
    }
    if (a <= 0.0f) return;
    const __m128 weighted = _mm_mul_ps(c, _mm_set1_ps(a * 255.0f));
    store_word(p, blended_word(p, weighted, _mm_set1_ps(1.0f - a)));
}

void fill_words(uint8_t* p, int count, uint32_t word) {
    for (int i = 0; i < count; ++i, p += 4) store_word(p, word);
}

// The default material's untextured flat fill, one pixel at a time: the
// color term and the rounding half are added first, then p * keep.
void reference_solid_span(uint8_t* p, int count, FragmentColor s, bool alpha_blend) {
    const float r = clamp01(s.r), g = clamp01(s.g), b = clamp01(s.b), a = clamp01(s.a);
    if (!alpha_blend || a >= 1.0f) {
        const uint8_t bytes[4] = {to_byte(r * 255.0f), to_byte(g * 255.0f), to_byte(b * 255.0f),
                                  255};
        for (int i = 0; i < count; ++i, p += 4) std::memcpy(p, bytes, 4);
        return;
    }
    if (a <= 0.0f) return;
    const float keep = 1.0f - a;
    const float weight = a * 255.0f;
    const float add[3] = {r * weight + 0.5f, g * weight + 0.5f, b * weight + 0.5f};
    for (int i = 0; i < count; ++i, p += 4)
        for (int c = 0; c < 3; ++c)
            p[c] = static_cast<uint8_t>(std::min(add[c] + p[c] * keep, 255.0f));
}

// reference_solid_span four lanes at a time.
void solid_span(uint8_t* p, int count, FragmentColor s, bool alpha_blend) {
    const __m128 c = clamp01_lanes(load_color(s));
    const float a = alpha_lane(c);
    if (!alpha_blend || a >= 1.0f) {
        fill_words(p, count, opaque_word(c));
        return;
    }
    if (a <= 0.0f) return;
    const __m128 add = _mm_add_ps(_mm_mul_ps(c, _mm_set1_ps(a * 255.0f)), _mm_set1_ps(0.5f));
    const __m128 keep = _mm_set1_ps(1.0f - a);
    const __m128 high = _mm_set1_ps(255.0f);
    for (int i = 0; i < count; ++i, p += 4) {
        const uint32_t dst = load_word(p);
        const __m128 mixed = _mm_min_ps(_mm_add_ps(add, _mm_mul_ps(load_bytes(p), keep)), high);
        __m128i bytes = _mm_cvttps_epi32(mixed);
        bytes = _mm_packs_epi32(bytes, bytes);
        bytes = _mm_packus_epi16(bytes, bytes);
        store_word(p, (static_cast<uint32_t>(_mm_cvtsi128_si32(bytes)) & ~alpha_mask) |
                          (dst & alpha_mask));
    }
}

// The default material over a span: texture times color.
void default_row(const Row& row) {
    uint8_t* out = row.pixels;
    if (row.texture && row.dv == 0.0f) {
        // v is the same all along: the texture a row at a time.
        const float v = row.v + row.dv * 0.0f;
        const __m128 u0 = _mm_set1_ps(row.u), du = _mm_set1_ps(row.du);
        const __m128 steps = _mm_setr_ps(0.0f, 1.0f, 2.0f, 3.0f);
        const __m128 flat = load_color(row.color), dcolor = load_color(row.dcolor);
        constexpr int chunk = 64;
        alignas(16) float u[chunk];
        FragmentColor colors[chunk];
        for (int base = 0; base < row.count; base += chunk) {
            const int n = std::min(chunk, row.count - base);
            for (int k = 0; k < n; k += 4) {
                const __m128 index = _mm_add_ps(_mm_set1_ps(static_cast<float>(base + k)), steps);
                _mm_store_ps(u + k, _mm_add_ps(u0, _mm_mul_ps(du, index)));  // u + du * i
            }
            sample_lanes_row(*row.texture, u, v, n, colors);
            for (int k = 0; k < n; ++k) {
                const __m128 k_index = _mm_set1_ps(static_cast<float>(base + k));
                const __m128 color =
                    row.flat_color ? flat : _mm_add_ps(flat, _mm_mul_ps(dcolor, k_index));
                __m128 t;
                std::memcpy(&t, &colors[k], sizeof t);
                store_to(colors + k, _mm_mul_ps(t, color));
            }
            blend_row(out + base * 4, colors, n, row.alpha_blend);
        }
        return;
    }
    const __m128 flat = load_color(row.color);
    const __m128 color0 = flat, dcolor = load_color(row.dcolor);
    const bool textured = row.texture != nullptr;
    for (int i = 0; i < row.count; ++i, out += 4) {
        const float k = static_cast<float>(i);
        // color0 + dcolor * k, as the per-pixel path interpolates each channel.
        const __m128 color =
            row.flat_color ? flat : _mm_add_ps(color0, _mm_mul_ps(dcolor, _mm_set1_ps(k)));
        if (!textured) {
            blend_lanes(out, color, row.alpha_blend);
            continue;
        }
        const __m128 t = sample_lanes(*row.texture, row.u + row.du * k, row.v + row.dv * k);
        blend_lanes(out, _mm_mul_ps(t, color), row.alpha_blend);
    }
}

struct RowForm {
    FragmentProgram program = nullptr;
    RowProgram row = nullptr;
};

constexpr int max_row_forms = 8;
RowForm row_forms[max_row_forms];

RowProgram row_form_of(FragmentProgram program) {
    for (const RowForm& form : row_forms)
        if (form.program == program) return form.row;
    return nullptr;
}

Plane make_plane(const double x[3], const double y[3], double inv_det, float a0, float a1,
                 float a2) {
    const double d1 = a1 - a0, d2 = a2 - a0;
    Plane plane;
    plane.dx = (d1 * (y[2] - y[0]) - d2 * (y[1] - y[0])) * inv_det;
    plane.dy = (d2 * (x[1] - x[0]) - d1 * (x[2] - x[0])) * inv_det;
    plane.c = a0 - plane.dx * x[0] - plane.dy * y[0];
    return plane;
}

struct PixelPoint {
    int64_t x, y;  // fixed point, top-left origin
};

// Design units through the camera to window coordinates as GL computes them,
// flipped to a top-left origin, then snapped.
bool to_pixels(const Vertex& v, const Camera& camera, int width, int height, PixelPoint* out) {
    const float ndc_x = v.x * camera.scale_x + camera.offset_x;
    const float ndc_y = v.y * camera.scale_y + camera.offset_y;
    const float half_w = static_cast<float>(width) * 0.5f;
    const float half_h = static_cast<float>(height) * 0.5f;
    const float px = ndc_x * half_w + half_w;
    const float py = static_cast<float>(height) - (ndc_y * half_h + half_h);
    if (!std::isfinite(px) || !std::isfinite(py)) return false;
    out->x = std::llround(std::clamp(px, -coordinate_limit, coordinate_limit) * subpixel_one);
    out->y = std::llround(std::clamp(py, -coordinate_limit, coordinate_limit) * subpixel_one);
    return true;
}

// Edge a -> b: e(p) = (b - a) x (p - a), positive inside for a triangle of
// positive area. A pixel centre exactly on an edge belongs to the triangle
// when the edge is a left edge or a bottom edge (horizontal, inside above),
// as GL on a window's framebuffer does (the top-left rule of GL's own
// bottom-up coordinates); the bias makes "inside" e + bias >= 0 either way.
struct Edge {
    int64_t at_origin = 0;  // e at the centre of pixel (0, 0), biased
    int64_t step_x = 0, step_y = 0;
};

Edge make_edge(PixelPoint a, PixelPoint b) {
    const int64_t dx = b.x - a.x, dy = b.y - a.y;
    const bool inclusive = (dy == 0 && dx < 0) || dy < 0;
    Edge edge;
    edge.at_origin = dx * (subpixel_half - a.y) - dy * (subpixel_half - a.x) - (inclusive ? 0 : 1);
    edge.step_x = -dy * subpixel_one;
    edge.step_y = dx * subpixel_one;
    return edge;
}

// Narrows [lo, hi] to the pixels of row value e(x) = e0 + x * step >= 0.
void narrow_span(int64_t e0, int64_t step, int64_t* lo, int64_t* hi) {
    if (step > 0)
        *lo = std::max(*lo, ceil_div(-e0, step));
    else if (step < 0)
        *hi = std::min(*hi, floor_div(e0, -step));
    else if (e0 < 0)
        *hi = *lo - 1;
}

void raster_triangle(const Target& target, const Draw& d, const Clip& clip, const Vertex* v0,
                     const Vertex* v1, const Vertex* v2) {
    PixelPoint p[3];
    if (!to_pixels(*v0, d.camera, target.width, target.height, &p[0]) ||
        !to_pixels(*v1, d.camera, target.width, target.height, &p[1]) ||
        !to_pixels(*v2, d.camera, target.width, target.height, &p[2]))
        return;
    const Vertex* vertex[3] = {v0, v1, v2};
    int64_t area = (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[1].y - p[0].y) * (p[2].x - p[0].x);
    if (area == 0) return;
    if (area < 0) {
        std::swap(p[1], p[2]);
        std::swap(vertex[1], vertex[2]);
        area = -area;
    }

    const int64_t min_x = std::min({p[0].x, p[1].x, p[2].x});
    const int64_t max_x = std::max({p[0].x, p[1].x, p[2].x});
    const int64_t min_y = std::min({p[0].y, p[1].y, p[2].y});
    const int64_t max_y = std::max({p[0].y, p[1].y, p[2].y});
    // Pixels whose centre (i + 0.5) lies within the bounds, inside the clip.
    const int64_t first_x = std::max<int64_t>(clip.x0, ceil_div(min_x - subpixel_half, subpixel_one));
    const int64_t last_x = std::min<int64_t>(clip.x1 - 1, floor_div(max_x - subpixel_half, subpixel_one));
    const int64_t first_y = std::max<int64_t>(clip.y0, ceil_div(min_y - subpixel_half, subpixel_one));
    const int64_t last_y = std::min<int64_t>(clip.y1 - 1, floor_div(max_y - subpixel_half, subpixel_one));
    if (first_x > last_x || first_y > last_y) return;

    const Edge edges[3] = {make_edge(p[0], p[1]), make_edge(p[1], p[2]), make_edge(p[2], p[0])};

    double x[3], y[3];
    for (int i = 0; i < 3; ++i) {
        x[i] = static_cast<double>(p[i].x) / subpixel_one;
        y[i] = static_cast<double>(p[i].y) / subpixel_one;
    }
    const double inv_det = 1.0 / ((x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]));
    const auto plane = [&](auto field) {
        return make_plane(x, y, inv_det, field(*vertex[0]), field(*vertex[1]), field(*vertex[2]));
    };
    Planes planes;
    planes.u = plane([](const Vertex& v) { return v.u; });
    planes.v = plane([](const Vertex& v) { return v.v; });
    planes.r = plane([](const Vertex& v) { return v.color.r * inv_255; });
    planes.g = plane([](const Vertex& v) { return v.color.g * inv_255; });
    planes.b = plane([](const Vertex& v) { return v.color.b * inv_255; });
    planes.a = plane([](const Vertex& v) { return v.color.a * inv_255; });
    const bool flat_color = vertex[0]->color == vertex[1]->color && vertex[0]->color == vertex[2]->color;
    const Color8 c0 = vertex[0]->color;
    const FragmentColor flat{c0.r * inv_255, c0.g * inv_255, c0.b * inv_255, c0.a * inv_255};
    const bool solid = !d.program && d.white_texture && flat_color;
    const bool needs_uv = d.program || !d.white_texture;
    RowProgram row_program = nullptr;
    if (!d.per_pixel) row_program = d.program ? row_form_of(d.program) : default_row;

    FragmentInput input;
    input.uniforms = d.uniforms;
    input.texture = &d.texture;
    input.color = flat;
    for (int64_t row = first_y; row <= last_y; ++row) {
        int64_t lo = first_x, hi = last_x;
        for (const Edge& edge : edges)
            narrow_span(edge.at_origin + row * edge.step_y, edge.step_x, &lo, &hi);
        if (lo > hi) continue;
        const int count = static_cast<int>(hi - lo + 1);
        uint8_t* out = target.rgba + (static_cast<size_t>(row) * target.width + lo) * 4;
        if (solid) {
            if (d.per_pixel)
                reference_solid_span(out, count, flat, d.alpha_blend);
            else
                solid_span(out, count, flat, d.alpha_blend);
            continue;
        }
        const double cx = static_cast<double>(lo) + 0.5, cy = static_cast<double>(row) + 0.5;
        const auto start = [cx, cy](const Plane& pl) {
            return static_cast<float>(pl.c + pl.dx * cx + pl.dy * cy);
        };
        const float u0 = start(planes.u), v0 = start(planes.v);
        const float du = static_cast<float>(planes.u.dx), dv = static_cast<float>(planes.v.dx);
        const float r0 = start(planes.r), g0 = start(planes.g), b0 = start(planes.b),
                    a0 = start(planes.a);
        const float dr = static_cast<float>(planes.r.dx), dg = static_cast<float>(planes.g.dx),
                    db = static_cast<float>(planes.b.dx), da = static_cast<float>(planes.a.dx);
        if (row_program) {
            Row span;
            span.pixels = out;
            span.count = count;
            span.u = u0;
            span.v = v0;
            span.du = du;
            span.dv = dv;
            span.flat_color = flat_color;
            span.color = flat_color ? flat : FragmentColor{r0, g0, b0, a0};
            span.dcolor = {dr, dg, db, da};
            span.uniforms = d.uniforms;
            span.texture = d.program || !d.white_texture ? &d.texture : nullptr;
            span.alpha_blend = d.alpha_blend;
            row_program(span);
            continue;
        }
        for (int i = 0; i < count; ++i, out += 4) {
            const float k = static_cast<float>(i);
            if (needs_uv) {
                input.u = u0 + du * k;
                input.v = v0 + dv * k;
            }
            if (!flat_color) input.color = {r0 + dr * k, g0 + dg * k, b0 + db * k, a0 + da * k};
            FragmentColor color;
            if (d.program) {
                color = d.program(input);
            } else if (d.white_texture) {
                color = input.color;
            } else {
                const FragmentColor t = d.texture.sample(input.u, input.v);
                color = {t.r * input.color.r, t.g * input.color.g, t.b * input.color.b,
                         t.a * input.color.a};
            }
            reference_blend(out, color, d.alpha_blend);
        }
    }
}

}  // namespace

void clear(const Target& target, Color8 color) {
    if (!target.rgba || target.width <= 0 || target.height <= 0) return;
    const uint8_t bytes[4] = {color.r, color.g, color.b, 255};  // opaque, see reference_blend
    const size_t count = static_cast<size_t>(target.width) * target.height;
    uint8_t* p = target.rgba;
    for (size_t i = 0; i < count; ++i, p += 4) std::memcpy(p, bytes, 4);
}

void set_row_program(FragmentProgram program, RowProgram row) {
    if (!program) return;
    for (RowForm& form : row_forms) {
        if (form.program == program) {
            form.row = row;
            if (!row) form.program = nullptr;
            return;
        }
    }
    if (!row) return;
    for (RowForm& form : row_forms) {
        if (!form.program) {
            form = {program, row};
            return;
        }
    }
}

void blend_pixel(uint8_t* pixel, FragmentColor color, bool alpha_blend) {
    blend_lanes(pixel, load_color(color), alpha_blend);
}

// Four pixels at a time, a register per channel, where all four are opaque
// or all four blend; the same operations per pixel as blend_lanes.
void blend_row(uint8_t* pixels, const FragmentColor* colors, int count, bool alpha_blend) {
    const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f), full = _mm_set1_ps(255.0f);
    const __m128 half = _mm_set1_ps(0.5f);
    const __m128i byte_mask = _mm_set1_epi32(0xff);
    const auto rounded = [&](__m128 scaled) {
        return _mm_cvttps_epi32(_mm_min_ps(_mm_add_ps(scaled, half), full));
    };
    const auto pack = [&](__m128i r, __m128i g, __m128i b, __m128i a) {
        return _mm_or_si128(_mm_or_si128(r, _mm_slli_epi32(g, 8)),
                            _mm_or_si128(_mm_slli_epi32(b, 16), _mm_slli_epi32(a, 24)));
    };
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        __m128 r, g, b, a;
        std::memcpy(&r, &colors[i], 16);
        std::memcpy(&g, &colors[i + 1], 16);
        std::memcpy(&b, &colors[i + 2], 16);
        std::memcpy(&a, &colors[i + 3], 16);
        _MM_TRANSPOSE4_PS(r, g, b, a);
        const auto clamp = [&](__m128 v) { return _mm_min_ps(_mm_max_ps(v, zero), one); };
        r = clamp(r);
        g = clamp(g);
        b = clamp(b);
        a = clamp(a);
        uint8_t* p = pixels + i * 4;
        const int opaque = _mm_movemask_ps(_mm_cmpge_ps(a, one));
        if (!alpha_blend || opaque == 0xf) {
            const __m128i words = pack(rounded(_mm_mul_ps(r, full)), rounded(_mm_mul_ps(g, full)),
                                       rounded(_mm_mul_ps(b, full)), byte_mask);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p), words);
            continue;
        }
        const int mixed = _mm_movemask_ps(_mm_cmpgt_ps(a, zero)) & ~opaque;
        if (mixed == 0 && opaque == 0) continue;  // all four transparent
        if (mixed != 0xf) {
            for (int k = 0; k < 4; ++k) blend_lanes(p + k * 4, load_color(colors[i + k]), true);
            continue;
        }
        const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const auto channel = [&](int shift) {
            return _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(dst, shift), byte_mask));
        };
        const __m128 weight = _mm_mul_ps(a, full), keep = _mm_sub_ps(one, a);
        const auto mix = [&](__m128 c, int shift) {
            return rounded(_mm_add_ps(_mm_mul_ps(c, weight), _mm_mul_ps(channel(shift), keep)));
        };
        const __m128i words = pack(mix(r, 0), mix(g, 8), mix(b, 16), _mm_srli_epi32(dst, 24));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), words);
    }
    for (; i < count; ++i) blend_lanes(pixels + i * 4, load_color(colors[i]), alpha_blend);
}

void blend_run(uint8_t* pixels, int count, FragmentColor color, bool alpha_blend) {
    if (count <= 0) return;
    const __m128 c = clamp01_lanes(load_color(color));
    const float a = alpha_lane(c);
    if (!alpha_blend || a >= 1.0f) {
        fill_words(pixels, count, opaque_word(c));
        return;
    }
    if (a <= 0.0f) return;
    const __m128 weighted = _mm_mul_ps(c, _mm_set1_ps(a * 255.0f));
    const __m128 keep = _mm_set1_ps(1.0f - a);
    for (int i = 0; i < count; ++i, pixels += 4)
        store_word(pixels, blended_word(pixels, weighted, keep));
}

void sample_row(const TextureSampler& texture, const float* u, float v, int count,
                FragmentColor* out) {
    sample_lanes_row(texture, u, v, count, out);
}

void draw(const Target& target, const Draw& d) {
    if (!target.rgba || target.width <= 0 || target.height <= 0 || !d.vertices || !d.indices)
        return;
    Clip clip{0, 0, target.width, target.height};
    if (d.scissor.enabled) {
        clip.x0 = std::max(clip.x0, d.scissor.x);
        clip.y0 = std::max(clip.y0, d.scissor.y);
        clip.x1 = static_cast<int>(std::min<int64_t>(clip.x1, int64_t{d.scissor.x} + d.scissor.w));
        clip.y1 = static_cast<int>(std::min<int64_t>(clip.y1, int64_t{d.scissor.y} + d.scissor.h));
    }
    if (clip.x0 >= clip.x1 || clip.y0 >= clip.y1) return;
    for (uint32_t i = 0; i + 2 < d.index_count; i += 3) {
        const uint16_t a = d.indices[i], b = d.indices[i + 1], c = d.indices[i + 2];
        if (a >= d.vertex_count || b >= d.vertex_count || c >= d.vertex_count) continue;
        raster_triangle(target, d, clip, &d.vertices[a], &d.vertices[b], &d.vertices[c]);
    }
}

}  // namespace soft
}  // namespace shell
