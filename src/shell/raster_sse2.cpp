// SSE2 forms of the rasteriser's fast paths (raster_fast.h): bench_soft_frame
// frame/software_rgba_redraw takes 2.2 ms of CPU with them, 5.8 ms without.
#include "shell/raster_fast.h"

#if defined(__SSE2__)

#include <emmintrin.h>

#include <cstring>
#include <utility>

namespace shell::soft::sse2 {
namespace {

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

// Lanes r, g, b, a as b, g, r, a for blue-first pixels.
__m128 lanes_in_order(__m128 v, PixelOrder order) {
    return order == PixelOrder::bgra ? _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 0, 1, 2)) : v;
}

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

// top = t00 + (t10 - t00) * ax on each lane.
__m128 lerp_texels(const uint8_t* a, const uint8_t* b, __m128 weight) {
    const __m128 first = load_bytes(a);
    return _mm_add_ps(first, _mm_mul_ps(_mm_sub_ps(load_bytes(b), first), weight));
}

// sample_reference on all four channels at once.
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

}  // namespace

FragmentColor sample(const TextureSampler& texture, float u, float v) {
    return store_color(sample_lanes(texture, u, v));
}

// sample_lanes at (u[i], v) for every i: the vertical taps are worked out
// once, the horizontal ones four pixels at a time, as taps() computes them
// (the clamps on whole-number floats before the conversion give the same
// integers). When both rows are the same texel row, bottom equals top and
// the vertical step adds (bottom - top) * ay = 0, so top / 255 is the result.
void sample_row(const TextureSampler& t, const float* u, float v, int count, FragmentColor* out) {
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

namespace {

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

// blend_reference for a clamped color with 0 < a < 1: to_byte(c * weight +
// p * keep) per channel, the destination's alpha kept.
uint32_t blended_word(const uint8_t* p, __m128 weighted, __m128 keep) {
    const uint32_t dst = load_word(p);
    const __m128 mixed = _mm_add_ps(weighted, _mm_mul_ps(load_bytes(p), keep));
    return (to_bytes(mixed) & ~alpha_mask) | (dst & alpha_mask);
}

void fill_words(uint8_t* p, int count, uint32_t word) {
    int i = 0;
    const __m128i words = _mm_set1_epi32(static_cast<int>(word));
    for (; i + 4 <= count; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i * 4), words);
    for (; i < count; ++i) store_word(p + i * 4, word);
}

// blend_reference over `count` pixels: the color's terms are worked out once.
void blend_color(uint8_t* p, int count, __m128 color, bool alpha_blend) {
    const __m128 c = clamp01_lanes(color);
    const float a = alpha_lane(c);
    if (!alpha_blend || a >= 1.0f) {
        fill_words(p, count, opaque_word(c));
        return;
    }
    if (a <= 0.0f) return;
    const __m128 weighted = _mm_mul_ps(c, _mm_set1_ps(a * 255.0f));
    const __m128 keep = _mm_set1_ps(1.0f - a);
    for (int i = 0; i < count; ++i, p += 4) store_word(p, blended_word(p, weighted, keep));
}

void blend_lanes(uint8_t* p, __m128 color, bool alpha_blend) { blend_color(p, 1, color, alpha_blend); }

}  // namespace

void blend_run(uint8_t* pixels, int count, FragmentColor color, bool alpha_blend,
               PixelOrder order) {
    if (count > 0) blend_color(pixels, count, load_color(in_order(color, order)), alpha_blend);
}

// Four pixels at a time, a register per channel, where all four are opaque
// or all four blend; the same operations per pixel as blend_lanes.
void blend_row(uint8_t* pixels, const FragmentColor* colors, int count, bool alpha_blend,
               PixelOrder order) {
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
        if (order == PixelOrder::bgra) std::swap(r, b);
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
            for (int k = 0; k < 4; ++k)
                blend_lanes(p + k * 4, load_color(in_order(colors[i + k], order)), true);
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
    for (; i < count; ++i)
        blend_lanes(pixels + i * 4, load_color(in_order(colors[i], order)), alpha_blend);
}

// The default material over a span: texture times color.
void default_row(const Row& row) {
    uint8_t* out = row.pixels;
    if (row.texture && row.dv == 0.0f) {
        // v is the same all along: the texture a row at a time.
        const float v = row.v;
        const __m128 u0 = _mm_set1_ps(row.u), du = _mm_set1_ps(row.du);
        const __m128 steps = _mm_setr_ps(0.0f, 1.0f, 2.0f, 3.0f);
        const __m128 flat = load_color(row.color), dcolor = load_color(row.dcolor);
        constexpr int chunk = 64;
        alignas(16) float u[chunk];
        FragmentColor colors[chunk];
        for (int base = row.begin; base < row.count; base += chunk) {
            const int n = std::min(chunk, row.count - base);
            for (int k = 0; k < n; k += 4) {
                const __m128 index = _mm_add_ps(_mm_set1_ps(static_cast<float>(base + k)), steps);
                _mm_store_ps(u + k, _mm_add_ps(u0, _mm_mul_ps(du, index)));  // u + du * i
            }
            sample_row(*row.texture, u, v, n, colors);
            for (int k = 0; k < n; ++k) {
                const __m128 k_index = _mm_set1_ps(static_cast<float>(base + k));
                const __m128 color =
                    row.flat_color ? flat : _mm_add_ps(flat, _mm_mul_ps(dcolor, k_index));
                __m128 t;
                std::memcpy(&t, &colors[k], sizeof t);
                store_to(colors + k, _mm_mul_ps(t, color));
            }
            sse2::blend_row(out + base * 4, colors, n, row.alpha_blend, row.order);
        }
        return;
    }
    const __m128 flat = load_color(row.color);
    const __m128 color0 = flat, dcolor = load_color(row.dcolor);
    const bool textured = row.texture != nullptr;
    out += row.begin * 4;
    for (int i = row.begin; i < row.count; ++i, out += 4) {
        const float k = static_cast<float>(i);
        // color0 + dcolor * k, as the per-pixel path interpolates each channel.
        const __m128 color =
            row.flat_color ? flat : _mm_add_ps(color0, _mm_mul_ps(dcolor, _mm_set1_ps(k)));
        if (!textured) {
            blend_lanes(out, lanes_in_order(color, row.order), row.alpha_blend);
            continue;
        }
        const __m128 t = sample_lanes(*row.texture, row.u + row.du * k, row.v + row.dv * k);
        blend_lanes(out, lanes_in_order(_mm_mul_ps(t, color), row.order), row.alpha_blend);
    }
}

}  // namespace shell::soft::sse2

#endif
