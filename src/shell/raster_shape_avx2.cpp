// AVX2 textured runs (shapes, default material) and translucent color runs.
#include "shell/raster_fast.h"

#if defined(ZED_RASTER_AVX2)

#include <immintrin.h>

// AVX-512 for the widest case, magnified opaque textures, where the
// compiler has the intrinsics (GCC and Clang on x86-64).
#define ZED_RASTER_AVX512 1

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>

namespace shell::soft::avx2 {
namespace {

#define ZED_AVX2 __attribute__((target("avx2")))
// For the per-group steps of a run, which the compiler would otherwise call.
#define ZED_AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline
#define ZED_AVX2_LAMBDA __attribute__((target("avx2"), always_inline))

// Eight pixels a register, one register per channel. Every lane goes
// through the float operations of the scalar reference in the same order,
// so the bytes are the same.

// floor_small on every lane.
ZED_AVX2 inline __m256 floor_lanes(__m256 x) {
    const __m256 t = _mm256_cvtepi32_ps(_mm256_cvttps_epi32(x));
    const __m256 down = _mm256_sub_ps(t, _mm256_and_ps(_mm256_cmp_ps(t, x, _CMP_GT_OQ), _mm256_set1_ps(1.0f)));
    const __m256 sign = _mm256_set1_ps(-0.0f);
    return _mm256_or_ps(_mm256_andnot_ps(sign, down), _mm256_and_ps(sign, x));  // copysign
}

// One byte of every texel word, as float.
template <int shift>
ZED_AVX2 inline __m256 channel(__m256i words) {
    if (shift == 24) return _mm256_cvtepi32_ps(_mm256_srli_epi32(words, 24));
    if (shift == 0) return _mm256_cvtepi32_ps(_mm256_and_si256(words, _mm256_set1_epi32(0xff)));
    // One shuffle moves the byte down and clears the rest of its word.
    constexpr char b = shift / 8, z = -1;
    const __m256i down = _mm256_setr_epi8(b, z, z, z, b + 4, z, z, z, b + 8, z, z, z, b + 12, z, z, z,  //
                                          b, z, z, z, b + 4, z, z, z, b + 8, z, z, z, b + 12, z, z, z);
    return _mm256_cvtepi32_ps(_mm256_shuffle_epi8(words, down));
}

// a + (b - a) * w
ZED_AVX2 inline __m256 lerp(__m256 a, __m256 b, __m256 w) {
    return _mm256_add_ps(a, _mm256_mul_ps(_mm256_sub_ps(b, a), w));
}

// c0 + dc * k: a vertex color interpolated along the row.
ZED_AVX2 inline __m256 lerp_color(__m256 c0, __m256 dc, __m256 k) {
    return _mm256_add_ps(c0, _mm256_mul_ps(dc, k));
}

// board + (c - board) * alpha: a channel over the checkerboard.
ZED_AVX2 inline __m256 on_board(__m256 board, __m256 c, __m256 alpha) {
    return _mm256_add_ps(board, _mm256_mul_ps(_mm256_sub_ps(c, board), alpha));
}

// clamp01 of blend_reference (maxps gives its second operand for NaN).
ZED_AVX2 inline __m256 clamp01(__m256 v) {
    return _mm256_min_ps(_mm256_max_ps(v, _mm256_setzero_ps()), _mm256_set1_ps(1.0f));
}

// to_byte on every lane, as an int.
ZED_AVX2 inline __m256i to_bytes(__m256 scaled) {
    return _mm256_cvttps_epi32(_mm256_min_ps(_mm256_add_ps(scaled, _mm256_set1_ps(0.5f)), _mm256_set1_ps(255.0f)));
}

ZED_AVX2 inline __m256i pack(__m256i r, __m256i g, __m256i b, __m256i a) {
    return _mm256_or_si256(_mm256_or_si256(r, _mm256_slli_epi32(g, 8)),
                           _mm256_or_si256(_mm256_slli_epi32(b, 16), _mm256_slli_epi32(a, 24)));
}

struct Lanes {
    __m256 r, g, b, a;
};

// to_byte(c * weight + p * keep) for the channel of the pixels at `shift`.
template <int shift>
ZED_AVX2 inline __m256i mix(__m256 c, __m256i dst, __m256 weight, __m256 keep) {
    return to_bytes(_mm256_add_ps(_mm256_mul_ps(c, weight), _mm256_mul_ps(channel<shift>(dst), keep)));
}

// blend_reference of eight colors over eight pixels (source alpha blending).
// Without blending every pixel is written as an opaque one.
ZED_AVX2 inline __m256i blend(Lanes s, __m256i dst, bool alpha_blend, PixelOrder order) {
    if (order == PixelOrder::bgra) std::swap(s.r, s.b);
    const __m256 one = _mm256_set1_ps(1.0f), full = _mm256_set1_ps(255.0f);
    const __m256 r = clamp01(s.r), g = clamp01(s.g), b = clamp01(s.b), a = clamp01(s.a);
    const __m256 opaque = _mm256_cmp_ps(a, one, _CMP_GE_OQ);
    const __m256i solid = pack(to_bytes(_mm256_mul_ps(r, full)), to_bytes(_mm256_mul_ps(g, full)),
                               to_bytes(_mm256_mul_ps(b, full)), _mm256_set1_epi32(0xff));
    if (!alpha_blend || _mm256_movemask_ps(opaque) == 0xff) return solid;
    const __m256 weight = _mm256_mul_ps(a, full), keep = _mm256_sub_ps(one, a);
    const __m256i mixed = pack(mix<0>(r, dst, weight, keep), mix<8>(g, dst, weight, keep),
                               mix<16>(b, dst, weight, keep), _mm256_srli_epi32(dst, 24));
    const __m256i covered = _mm256_castps_si256(_mm256_cmp_ps(a, _mm256_setzero_ps(), _CMP_GT_OQ));
    const __m256i blended = _mm256_blendv_epi8(dst, mixed, covered);
    return _mm256_blendv_epi8(blended, solid, _mm256_castps_si256(opaque));
}

}  // namespace

bool usable() {
    static const bool has_avx2 = __builtin_cpu_supports("avx2");
    return has_avx2;
}

namespace {

// The horizontal taps of eight pixels from pixel i, as sample_row takes them
// at the pixels' texture x (for a shape as tex_x gives it): the floor f of
// the clamped texel coordinate (-1 .. width) and the second texel's weight.
struct Taps8 {
    __m256i floor;
    __m256 weight;
};

// A run's terms of taps8, read out of it once: the pixel stores may alias
// any memory, so fields read through a reference inside a loop over groups
// are loaded again for every group.
struct TapTerms {
    __m256 u, du, size, inset, squeeze;
    bool divide;
};

ZED_AVX2_INLINE TapTerms tap_terms(const TextureRun& run, int width) {
    // x - 0 and x / 1 are x in value, and the clamp sees only the value.
    return {_mm256_set1_ps(run.u),     _mm256_set1_ps(run.du),      _mm256_set1_ps(static_cast<float>(width)),
            _mm256_set1_ps(run.inset), _mm256_set1_ps(run.squeeze), run.inset != 0.0f || run.squeeze != 1.0f};
}

template <bool shape>
ZED_AVX2_INLINE Taps8 taps8(const TapTerms& terms, __m256 k) {
    __m256 tx = _mm256_add_ps(terms.u, _mm256_mul_ps(terms.du, k));
    if (shape) {
        if (terms.divide) tx = _mm256_div_ps(_mm256_sub_ps(tx, terms.inset), terms.squeeze);
        tx = _mm256_min_ps(_mm256_max_ps(tx, _mm256_set1_ps(0.002f)), _mm256_set1_ps(0.998f));
    }
    __m256 c = _mm256_sub_ps(_mm256_mul_ps(tx, terms.size), _mm256_set1_ps(0.5f));
    // A shape's x, in 0.002 .. 0.998 (NaN taken to 0.002 by maxps), puts c
    // inside -0.5 .. width - 0.5 already.
    if (!shape) c = _mm256_min_ps(_mm256_max_ps(c, _mm256_set1_ps(-1.0f)), terms.size);
    // floor_small and floor agree on -1 .. width.
    const __m256 f = _mm256_floor_ps(c);
    return {_mm256_cvttps_epi32(f), _mm256_sub_ps(c, f)};
}

template <bool shape>
ZED_AVX2_INLINE Taps8 taps8(const TextureRun& run, int width, __m256 k) {
    return taps8<shape>(tap_terms(run, width), k);
}

ZED_AVX2 inline __m256 pixel_steps(int i) {
    const __m256i steps = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    return _mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_set1_epi32(i), steps));
}

// The texels at `offsets` (0..15) from `base` in a row, without a gather.
ZED_AVX2_INLINE __m256i window_texels(const int* row, int base, __m256i offsets) {
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + base));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + base + 8));
    const __m256i from_high = _mm256_cmpgt_epi32(offsets, _mm256_set1_epi32(7));
    return _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(low, offsets),
                              _mm256_permutevar8x32_epi32(high, offsets), from_high);
}

// The four texels of eight bilinear lookups: t00, t10 from the first row,
// t01, t11 from the second (the first again when both are one).
struct Texels {
    __m256i t00, t10, t01, t11;
};

// Eight lookups' texels at columns clamp(f) and clamp(f + 1) of rows `row0`
// and `row1` (width texels each). Lookups close together, as in a slightly
// shrunk texture, come from a window of 16 texels.
template <bool one_row>
ZED_AVX2_INLINE Texels fetch(const int* row0, const int* row1, int width, __m256i floor) {
    const __m256i zero = _mm256_setzero_si256(), last = _mm256_set1_epi32(width - 1);
    const __m256i first = _mm256_min_epi32(_mm256_max_epi32(floor, zero), last);
    const __m256i second =
        _mm256_min_epi32(_mm256_max_epi32(_mm256_add_epi32(floor, _mm256_set1_epi32(1)), zero), last);
    Texels t;
    if (width >= 16) {
        // The first lookup's texel: the lowest where x grows along the run,
        // and otherwise the offsets below fail the window tests.
        int base = _mm256_cvtsi256_si32(first);
        base = base < width - 16 ? base : width - 16;
        const __m256i from = _mm256_set1_epi32(base);
        const __m256i o0 = _mm256_sub_epi32(first, from), o1 = _mm256_sub_epi32(second, from);
        const __m256i offsets = _mm256_or_si256(o0, o1);
        if (_mm256_testz_si256(offsets, _mm256_set1_epi32(~7))) {
            const __m256i low0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row0 + base));
            t.t00 = _mm256_permutevar8x32_epi32(low0, o0);
            t.t10 = _mm256_permutevar8x32_epi32(low0, o1);
            if (one_row) {
                t.t01 = t.t00;
                t.t11 = t.t10;
            } else {
                const __m256i low1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row1 + base));
                t.t01 = _mm256_permutevar8x32_epi32(low1, o0);
                t.t11 = _mm256_permutevar8x32_epi32(low1, o1);
            }
            return t;
        }
        if (_mm256_testz_si256(offsets, _mm256_set1_epi32(~15))) {
            t.t00 = window_texels(row0, base, o0);
            t.t10 = window_texels(row0, base, o1);
            t.t01 = one_row ? t.t00 : window_texels(row1, base, o0);
            t.t11 = one_row ? t.t10 : window_texels(row1, base, o1);
            return t;
        }
    }
    t.t00 = _mm256_i32gather_epi32(row0, first, 4);
    t.t10 = _mm256_i32gather_epi32(row0, second, 4);
    t.t01 = one_row ? t.t00 : _mm256_i32gather_epi32(row1, first, 4);
    t.t11 = one_row ? t.t10 : _mm256_i32gather_epi32(row1, second, 4);
    return t;
}

// Whether all the texels have alpha 255.
ZED_AVX2_INLINE bool opaque_texels(__m256i a, __m256i b) {
    return _mm256_testc_si256(_mm256_and_si256(a, b), _mm256_set1_epi32(static_cast<int>(0xff000000u)));
}

// Entry j of every channel: texel clamp(j - 1), whose word it returns; and
// its difference to entry j + 1, which is exact (whole numbers to 255).
uint32_t fill_entry(TexelTable& t, int j) {
    const uint8_t* row = static_cast<const uint8_t*>(t.texels);
    const uint8_t* texel = row + 4 * std::clamp(j - 1, 0, t.width - 1);
    const uint8_t* next = row + 4 * std::clamp(j, 0, t.width - 1);
    for (int c = 0; c < 4; ++c) {
        t.values[static_cast<size_t>(c) * t.stride + j] = texel[c];
        t.values[static_cast<size_t>(4 + c) * t.stride + j] =
            static_cast<float>(next[c]) - static_cast<float>(texel[c]);
    }
    return static_cast<uint32_t>(texel[3]) << 24;
}

// Fills entries [from, to) in, eight at a time inside the row.
ZED_AVX2 void fill_entries(TexelTable& t, int from, int to) {
    const int* row = static_cast<const int*>(t.texels);
    float* const values = t.values.data();
    float* const diffs = values + 4 * static_cast<size_t>(t.stride);
    const int stride = t.stride;
    uint32_t alpha = 0xff000000u;
    __m256i alphas = _mm256_set1_epi32(-1);
    int j = from;
    for (; j < to && j < 1; ++j) alpha &= fill_entry(t, j);
    for (; j + 8 <= to && j + 8 <= t.width; j += 8) {
        const __m256i texels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + j - 1));
        const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + j));
        const __m256 r = channel<0>(texels), g = channel<8>(texels), b = channel<16>(texels);
        const __m256 a = channel<24>(texels);
        _mm256_storeu_ps(values + j, r);
        _mm256_storeu_ps(values + stride + j, g);
        _mm256_storeu_ps(values + 2 * stride + j, b);
        _mm256_storeu_ps(values + 3 * stride + j, a);
        _mm256_storeu_ps(diffs + j, _mm256_sub_ps(channel<0>(next), r));
        _mm256_storeu_ps(diffs + stride + j, _mm256_sub_ps(channel<8>(next), g));
        _mm256_storeu_ps(diffs + 2 * stride + j, _mm256_sub_ps(channel<16>(next), b));
        _mm256_storeu_ps(diffs + 3 * stride + j, _mm256_sub_ps(channel<24>(next), a));
        alphas = _mm256_and_si256(alphas, texels);
    }
    for (; j < to; ++j) alpha &= fill_entry(t, j);
    const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xff000000u));
    t.opaque = t.opaque && alpha == 0xff000000u && _mm256_testc_si256(alphas, opaque);
}

// The table of a texel row with entries [from, to) filled in; `in_use` is
// not replaced.
ZED_AVX2 const TexelTable& table(FilterCache& cache, const int* row, int width, int from, int to,
                                 const TexelTable* in_use) {
    TexelTable* t = nullptr;
    for (TexelTable& candidate : cache.tables)
        if (candidate.texels == row && candidate.width == width) t = &candidate;
    if (!t) {
        t = &cache.tables[cache.next_table];
        if (t == in_use) t = &cache.tables[cache.next_table ^ 1];
        cache.next_table = static_cast<int>(t - cache.tables) ^ 1;
        t->texels = row;
        t->width = width;
        // Entries 0 .. width + 2, and a window of 16 read from width + 1.
        t->stride = (width + 17 + 7) & ~7;
        t->values.resize(static_cast<size_t>(t->stride) * 8);
        t->from = t->to = 0;
        t->opaque = true;
    }
    if (t->from == t->to) {
        fill_entries(*t, from, to);
        t->from = from;
        t->to = to;
    } else {
        if (from < t->from) fill_entries(*t, from, t->from);
        if (to > t->to) fill_entries(*t, t->to, to);
        t->from = std::min(t->from, from);
        t->to = std::max(t->to, to);
    }
    return *t;
}

// The table entries the pixels of groups [from, to) of the run look up.
// Along a run with finite inputs the taps' floor grows (or falls) steadily
// with the pixel, so the run's ends bound it; otherwise every entry.
template <bool shape>
ZED_AVX2 void entries_of(const TextureRun& run, int width, int from, int to, int* lo, int* hi) {
    const bool finite =
        std::isfinite(run.u) && std::isfinite(run.du) &&
        (!shape || (std::isfinite(run.inset) && std::isfinite(run.squeeze) && run.squeeze != 0.0f));
    if (!finite) {
        *lo = 0;
        *hi = width + 3;
        return;
    }
    const int first = run.first + 8 * from, last = run.first + 8 * to - 1;
    const __m256 k =
        _mm256_cvtepi32_ps(_mm256_setr_epi32(first, last, first, last, first, last, first, last));
    const __m256i f = taps8<shape>(run, width, k).floor;
    const int a = _mm256_extract_epi32(f, 0), b = _mm256_extract_epi32(f, 1);
    *lo = std::min(a, b) + 1;
    *hi = std::max(a, b) + 3;
}

// The entries eight lookups read (each its first texel's and the next):
// from `base`, within 8 or 16 of it (the lookups of a magnified or slightly
// shrunk texture), or anywhere.
struct Window {
    __m256i index, offsets;
    int base;
    int span;  // 8, 16, or 0 for gathered
};

ZED_AVX2_INLINE Window window(__m256i floor) {
    Window w;
    w.index = _mm256_add_epi32(floor, _mm256_set1_epi32(1));
    // As in fetch: lookups that do not grow along the run fail the tests.
    w.base = _mm256_cvtsi256_si32(w.index);
    const __m256i one = _mm256_set1_epi32(1);
    w.offsets = _mm256_sub_epi32(w.index, _mm256_set1_epi32(w.base));
    const __m256i ends = _mm256_or_si256(w.offsets, _mm256_add_epi32(w.offsets, one));
    w.span = _mm256_testz_si256(ends, _mm256_set1_epi32(~7))    ? 8
             : _mm256_testz_si256(ends, _mm256_set1_epi32(~15)) ? 16
                                                                : 0;
    return w;
}

// Entries index + next of one channel.
template <int span, int next>
ZED_AVX2_INLINE __m256 entries(const float* channel, const Window& w, __m256 low, __m256 high) {
    const __m256i at = next ? _mm256_add_epi32(w.offsets, _mm256_set1_epi32(1)) : w.offsets;
    if (span == 8) return _mm256_permutevar8x32_ps(low, at);
    if (span == 16)
        return _mm256_blendv_ps(_mm256_permutevar8x32_ps(low, at), _mm256_permutevar8x32_ps(high, at),
                                _mm256_castsi256_ps(_mm256_cmpgt_epi32(at, _mm256_set1_epi32(7))));
    return _mm256_i32gather_ps(channel, next ? _mm256_add_epi32(w.index, _mm256_set1_epi32(1)) : w.index, 4);
}

// Entry index of eight lookups from one channel's entries (or differences).
template <int span>
ZED_AVX2_INLINE __m256 entry(const float* channel, const Window& w) {
    __m256 low = _mm256_setzero_ps(), high = _mm256_setzero_ps();
    if (span != 0) low = _mm256_loadu_ps(channel + w.base);
    if (span == 16) high = _mm256_loadu_ps(channel + w.base + 8);
    return entries<span, 0>(channel, w, low, high);
}

// Channel c of a texel row filtered along x at eight lookups,
// t0 + (t1 - t0) * weight, with t1 - t0 from the table's differences.
template <int span>
ZED_AVX2_INLINE __m256 filter_channel(const float* channel, const float* diffs, const Window& w, __m256 weight) {
    return _mm256_add_ps(entry<span>(channel, w), _mm256_mul_ps(entry<span>(diffs, w), weight));
}

template <int span>
ZED_AVX2_INLINE __m256 filter_channel(const TexelTable& t, int c, const Window& w, __m256 weight) {
    const float* const values = t.values.data();
    return filter_channel<span>(values + static_cast<size_t>(c) * t.stride,
                                values + static_cast<size_t>(4 + c) * t.stride, w, weight);
}

// One texel row filtered along x for eight pixels into out[0..31] (r, g, b,
// a lanes). Opaque texels give 255 + 0 * weight: alpha 255.
template <int span>
ZED_AVX2 inline void filter_into(const TexelTable& t, const Window& w, __m256 weight, float* out) {
    _mm256_storeu_ps(out, filter_channel<span>(t, 0, w, weight));
    _mm256_storeu_ps(out + 8, filter_channel<span>(t, 1, w, weight));
    _mm256_storeu_ps(out + 16, filter_channel<span>(t, 2, w, weight));
    _mm256_storeu_ps(out + 24, t.opaque ? _mm256_set1_ps(255.0f) : filter_channel<span>(t, 3, w, weight));
}

// The same from the texels themselves.
ZED_AVX2_INLINE void filter_texels(const int* row, int width, const Taps8& taps, float* out) {
    const Texels t = fetch<true>(row, row, width, taps.floor);
    _mm256_storeu_ps(out, lerp(channel<0>(t.t00), channel<0>(t.t10), taps.weight));
    _mm256_storeu_ps(out + 8, lerp(channel<8>(t.t00), channel<8>(t.t10), taps.weight));
    _mm256_storeu_ps(out + 16, lerp(channel<16>(t.t00), channel<16>(t.t10), taps.weight));
    _mm256_storeu_ps(out + 24, opaque_texels(t.t00, t.t10)
                                   ? _mm256_set1_ps(255.0f)
                                   : lerp(channel<24>(t.t00), channel<24>(t.t10), taps.weight));
}

// From the table where there is one, else from the texels.
template <bool shape>
ZED_AVX2 inline void filter_group(const TapTerms& terms, int width, const TexelTable* table, const int* row,
                                  int i, float* out) {
    const Taps8 taps = taps8<shape>(terms, pixel_steps(i));
    if (!table) return filter_texels(row, width, taps, out);
    const TexelTable& t = *table;
    const Window w = window(taps.floor);
    if (w.span == 8)
        filter_into<8>(t, w, taps.weight, out);
    else if (w.span == 16)
        filter_into<16>(t, w, taps.weight, out);
    else
        filter_into<0>(t, w, taps.weight, out);
}

inline bool same_bits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

ZED_AVX2_INLINE bool same(const TapInputs& a, const TapInputs& b) {
    return a.width == b.width && a.shape == b.shape && a.first == b.first && same_bits(a.u, b.u) &&
           same_bits(a.du, b.du) && same_bits(a.inset, b.inset) && same_bits(a.squeeze, b.squeeze);
}

// Whether a pixel steps less than half a texel along x: then eight pixels
// read a few texels, each texel row serves several rows of pixels, and a
// table pays for its filling. Elsewhere lookups read the texels.
template <bool shape>
bool magnified(const TextureRun& run) {
    const float step = run.du * static_cast<float>(run.texture->width);
    return std::fabs(shape ? step / run.squeeze : step) < 0.5f;
}

TapInputs tap_inputs(const TextureRun& run) {
    return {run.texture->width, run.first, run.u, run.du, run.inset, run.squeeze, run.shape};
}

ZED_AVX2 FilteredRow* kept_row(FilterCache& cache, const TapInputs& inputs, const int* row) {
    for (FilteredRow& candidate : cache.rows)
        if (candidate.texels == row && same(candidate.taps, inputs)) return &candidate;
    return nullptr;
}

// The texel row filtered for the run's `groups` groups of pixels, from the
// cache where it holds them, filling in what it lacks; `in_use` is not
// replaced.
template <bool shape>
ZED_AVX2 const FilteredRow& filtered(const TextureRun& run, const int* row, int groups,
                                     FilterCache& cache, const FilteredRow* in_use) {
    const TapInputs inputs = tap_inputs(run);
    FilteredRow* kept = kept_row(cache, inputs, row);
    if (!kept) {
        kept = &cache.rows[cache.next];
        if (kept == in_use) kept = &cache.rows[cache.next ^ 1];
        cache.next = static_cast<int>(kept - cache.rows) ^ 1;
        kept->texels = row;
        kept->taps = inputs;
        kept->groups = 0;
        kept->opaque = true;
    }
    if (kept->groups < groups) {
        const TexelTable* t = nullptr;
        if (magnified<shape>(run)) {
            int lo, hi;
            entries_of<shape>(run, inputs.width, kept->groups, groups, &lo, &hi);
            t = &table(cache, row, inputs.width, lo, hi, nullptr);
        }
        kept->opaque = kept->opaque && t && t->opaque;
        kept->lanes.resize(static_cast<size_t>(groups) * 32);
        const TapTerms terms = tap_terms(run, inputs.width);
        float* const lanes = kept->lanes.data();
        for (int g = kept->groups; g < groups; ++g)
            filter_group<shape>(terms, inputs.width, t, row, run.first + 8 * g, lanes + 32 * g);
        kept->groups = groups;
    }
    return *kept;
}

// The second step of sample_reference, as sse2::sample_row takes it: with
// one row, bottom equals top and the vertical step adds nothing.
template <bool one_row>
ZED_AVX2 inline __m256 vertical(__m256 top, __m256 bottom, __m256 wy) {
    if (one_row) return _mm256_mul_ps(top, _mm256_set1_ps(inv_255));
    return _mm256_mul_ps(lerp(top, bottom, wy), _mm256_set1_ps(inv_255));
}

// 255 through the vertical step: what opaque texels give as alpha.
constexpr float opaque_alpha = 255.0f * inv_255;

// The sampled texture of eight pixels from kept filtered rows.
template <bool one_row>
ZED_AVX2 inline Lanes kept_lanes(const float* top, const float* bottom, __m256 wy, bool opaque) {
    Lanes s;
    s.r = vertical<one_row>(_mm256_loadu_ps(top), _mm256_loadu_ps(bottom), wy);
    s.g = vertical<one_row>(_mm256_loadu_ps(top + 8), _mm256_loadu_ps(bottom + 8), wy);
    s.b = vertical<one_row>(_mm256_loadu_ps(top + 16), _mm256_loadu_ps(bottom + 16), wy);
    s.a = opaque ? _mm256_set1_ps(opaque_alpha)
                 : vertical<one_row>(_mm256_loadu_ps(top + 24), _mm256_loadu_ps(bottom + 24), wy);
    return s;
}

// The channels of a run's two texel tables, as two pointers and the
// tables' common stride (both are rows of one texture): a group's lookups
// then address all twelve channels from two registers instead of reloading
// sixteen pointers, which do not fit in registers, for every group.
struct TableChannels {
    const float* top;
    const float* bottom;
    size_t stride;
    bool opaque;  // both tables
    const float* top_values(int c) const { return top + static_cast<size_t>(c) * stride; }
    const float* bottom_values(int c) const { return bottom + static_cast<size_t>(c) * stride; }
};

ZED_AVX2_INLINE TableChannels table_channels(const TexelTable& top, const TexelTable& bottom) {
    return {top.values.data(), bottom.values.data(), static_cast<size_t>(top.stride), top.opaque && bottom.opaque};
}

// Channel c of both rows filtered along x from the tables' entries at the
// window: table c's values and, four channels on, their differences.
template <int span>
ZED_AVX2_INLINE __m256 table_filter(const float* table, size_t stride, int c, const Window& w, __m256 weight) {
    const float* const values = table + static_cast<size_t>(c) * stride;
    return filter_channel<span>(values, values + 4 * stride, w, weight);
}

template <bool one_row, int span>
ZED_AVX2_INLINE __m256 table_channel(const TableChannels& t, int c, const Window& w, __m256 weight, __m256 wy) {
    return vertical<one_row>(table_filter<span>(t.top, t.stride, c, w, weight),
                             one_row ? weight : table_filter<span>(t.bottom, t.stride, c, w, weight), wy);
}

// The sampled texture of eight pixels straight from the texel tables (with
// one row, vertical ignores its second argument).
template <bool one_row, int span, bool solid = false>
ZED_AVX2_INLINE Lanes table_lanes(const TableChannels& t, const Window& w, __m256 weight, __m256 wy) {
    Lanes s;
    s.r = table_channel<one_row, span>(t, 0, w, weight, wy);
    s.g = table_channel<one_row, span>(t, 1, w, weight, wy);
    s.b = table_channel<one_row, span>(t, 2, w, weight, wy);
    s.a = solid || t.opaque ? _mm256_set1_ps(opaque_alpha) : table_channel<one_row, span>(t, 3, w, weight, wy);
    return s;
}

// The same from the texels themselves.
template <bool one_row, int shift>
ZED_AVX2_INLINE __m256 texel_channel(const Texels& t, __m256 wx, __m256 wy) {
    return vertical<one_row>(lerp(channel<shift>(t.t00), channel<shift>(t.t10), wx),
                             one_row ? wx : lerp(channel<shift>(t.t01), channel<shift>(t.t11), wx), wy);
}

template <bool one_row>
ZED_AVX2_INLINE Lanes texel_lanes(const Texels& t, const Taps8& taps, __m256 wy) {
    Lanes s;
    s.r = texel_channel<one_row, 0>(t, taps.weight, wy);
    s.g = texel_channel<one_row, 8>(t, taps.weight, wy);
    s.b = texel_channel<one_row, 16>(t, taps.weight, wy);
    s.a = opaque_texels(_mm256_and_si256(t.t00, t.t10), _mm256_and_si256(t.t01, t.t11))
              ? _mm256_set1_ps(opaque_alpha)
              : texel_channel<one_row, 24>(t, taps.weight, wy);
    return s;
}

// Where the sampled texture of a run's pixels comes from: kept filtered rows
// (`tops` non-null), the texel tables (`top` non-null) or the texel rows.
struct Source {
    const float* tops = nullptr;
    const float* bottoms = nullptr;
    const TexelTable* top = nullptr;
    const TexelTable* bottom = nullptr;
    const int* row0 = nullptr;
    const int* row1 = nullptr;
    bool opaque = false;  // every texel of both kept rows has alpha 255
};

enum class SourceKind { kept, table, texels };

// A source's terms for the lookups of one kind, read once per run.
struct Lookups {
    Source source;
    TapTerms taps;
    TableChannels tables;
    int width;
    int first;
};

template <SourceKind kind>
ZED_AVX2_INLINE Lookups lookups(const TextureRun& run, const Source& source) {
    Lookups l;
    l.source = source;
    l.width = run.texture->width;
    l.first = run.first;
    if constexpr (kind != SourceKind::kept) l.taps = tap_terms(run, l.width);
    if constexpr (kind == SourceKind::table) l.tables = table_channels(*source.top, *source.bottom);
    return l;
}

// The sampled texture of eight pixels from the texel tables, at a window
// and weights worked out before.
template <bool one_row, bool solid>
ZED_AVX2_INLINE Lanes table_sampled(const TableChannels& t, const Window& w, __m256 weight, __m256 wy) {
    if (w.span == 8) return table_lanes<one_row, 8, solid>(t, w, weight, wy);
    if (w.span == 16) return table_lanes<one_row, 16, solid>(t, w, weight, wy);
    return table_lanes<one_row, 0, solid>(t, w, weight, wy);
}

// `solid`: the source is known to be opaque (kept rows or tables of opaque
// texels), so alpha is not looked at.
template <bool one_row, bool shape, SourceKind kind, bool solid = false>
ZED_AVX2_INLINE Lanes sampled_from(const Lookups& l, int g, __m256 wy) {
    if constexpr (kind == SourceKind::kept) {
        return kept_lanes<one_row>(l.source.tops + 32 * g, l.source.bottoms + 32 * g, wy, solid || l.source.opaque);
    } else {
        const Taps8 taps = taps8<shape>(l.taps, pixel_steps(l.first + 8 * g));
        if constexpr (kind == SourceKind::texels) {
            return texel_lanes<one_row>(fetch<one_row>(l.source.row0, l.source.row1, l.width, taps.floor), taps, wy);
        } else {
            return table_sampled<one_row, solid>(l.tables, window(taps.floor), taps.weight, wy);
        }
    }
}

template <bool one_row, bool shape>
ZED_AVX2_INLINE Lanes sampled(const TextureRun& run, const Source& source, int g, __m256 wy) {
    if (source.tops)
        return sampled_from<one_row, shape, SourceKind::kept>(lookups<SourceKind::kept>(run, source), g, wy);
    if (!source.top)
        return sampled_from<one_row, shape, SourceKind::texels>(lookups<SourceKind::texels>(run, source), g, wy);
    return sampled_from<one_row, shape, SourceKind::table>(lookups<SourceKind::table>(run, source), g, wy);
}

// blend's pixels where every alpha is at least 1, for channels from
// sampled texels alone: those are finite and not below 0, so the clamp to 0
// changes nothing, and a channel above 1 gives 255 whether clamped or not.
// Filtering 0..255 stays within 0..255 (a + (b - a) * w with 0 <= w < 1
// lies between a and b also when rounded), so a channel is at most
// 255 * inv_255 = 1 and the scaled value at most 255.5: its whole part is
// at most 255 without to_bytes' limit.
ZED_AVX2_INLINE __m256i sampled_bytes(__m256 c) {
    return _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(c, _mm256_set1_ps(255.0f)), _mm256_set1_ps(0.5f)));
}

template <PixelOrder order>
ZED_AVX2_INLINE __m256i solid_pixels(const Lanes& s) {
    const __m256 first = order == PixelOrder::bgra ? s.b : s.r;
    const __m256 third = order == PixelOrder::bgra ? s.r : s.b;
    return pack(sampled_bytes(first), sampled_bytes(s.g), sampled_bytes(third), _mm256_set1_epi32(0xff));
}

// shade for a run whose pixels take the sampled texture as it is (flat white
// color, and for a shape no checkerboard and coverage 1): groups whose
// texels are all opaque are written without reading the pixels under them.
// With `solid` every texel is opaque (the color area's plane), so no group
// looks at alpha.
template <bool one_row, bool shape, SourceKind kind, PixelOrder order, bool solid = false>
ZED_AVX2 void shade_plain(const TextureRun& run, const Source& source, int from, int groups, float y_weight) {
    const __m256 wy = _mm256_set1_ps(y_weight);
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256i steps = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const bool alpha_blend = run.alpha_blend;
    uint8_t* const pixels = run.pixels;
    const int first = run.first, end = run.end;
    const Lookups l = lookups<kind>(run, source);
    const auto put = [&](int g, const Lanes& s) ZED_AVX2_LAMBDA {
        const int i = first + 8 * g;
        const int n = end - i;
        int* out = reinterpret_cast<int*>(pixels + static_cast<size_t>(i) * 4);
        if constexpr (solid) {
            if (n >= 8)
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), solid_pixels<order>(s));
            else
                _mm256_maskstore_epi32(out, _mm256_cmpgt_epi32(_mm256_set1_epi32(n), steps), solid_pixels<order>(s));
            return;
        }
        const bool opaque = _mm256_movemask_ps(_mm256_cmp_ps(s.a, one, _CMP_GE_OQ)) == 0xff;
        if (n >= 8) {
            const __m256i words =
                opaque ? solid_pixels<order>(s)
                       : blend(s, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out)), alpha_blend, order);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), words);
        } else {
            const __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(n), steps);
            const __m256i words =
                opaque ? solid_pixels<order>(s) : blend(s, _mm256_maskload_epi32(out, mask), alpha_blend, order);
            _mm256_maskstore_epi32(out, mask, words);
        }
    };
    if constexpr (kind == SourceKind::kept) {
        for (int g = from; g < groups; ++g) put(g, sampled_from<one_row, shape, kind, solid>(l, g, wy));
    } else {
        // A group's lookups wait on its taps, a long chain of float steps;
        // worked out group by group, too few groups are in flight to hide
        // it. The taps of a chunk of groups go first, then their lookups.
        constexpr int chunk = 16;
        Taps8 taps[chunk];
        Window windows[chunk];
        for (int g0 = from; g0 < groups; g0 += chunk) {
            const int count = std::min(chunk, groups - g0);
            for (int k = 0; k < count; ++k) {
                taps[k] = taps8<shape>(l.taps, pixel_steps(first + 8 * (g0 + k)));
                if constexpr (kind == SourceKind::table) windows[k] = window(taps[k].floor);
            }
            for (int k = 0; k < count; ++k) {
                if constexpr (kind == SourceKind::table)
                    put(g0 + k, table_sampled<one_row, solid>(l.tables, windows[k], taps[k].weight, wy));
                else
                    put(g0 + k, texel_lanes<one_row>(fetch<one_row>(l.source.row0, l.source.row1, l.width,
                                                                     taps[k].floor),
                                                     taps[k], wy));
            }
        }
    }
}

#if defined(ZED_RASTER_AVX512)
// shade_plain from two opaque texel tables, sixteen pixels a register: each
// lane through the same float operations as in the AVX2 form. Sixteen
// lookups of a magnified texture read at most 16 entries from the first
// one's; a register whose lookups spread wider goes through the AVX2 form,
// as two groups of eight.
#define ZED_AVX512 __attribute__((target("avx2,avx512f,avx512vl,avx512bw,avx512dq")))
#if defined(__GNUC__) && !defined(__clang__)
// GCC 12's AVX-512 intrinsics start their results from _mm512_undefined_ps,
// which it then takes for an uninitialized use.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

ZED_AVX512 inline __m512 lerp16(__m512 a, __m512 b, __m512 w) {
    return _mm512_add_ps(a, _mm512_mul_ps(_mm512_sub_ps(b, a), w));
}

// to_bytes(c * 255), as solid_pixels takes it.
ZED_AVX512 inline __m512i solid_bytes16(__m512 c) {
    const __m512 scaled = _mm512_mul_ps(c, _mm512_set1_ps(255.0f));
    return _mm512_cvttps_epi32(_mm512_min_ps(_mm512_add_ps(scaled, _mm512_set1_ps(0.5f)), _mm512_set1_ps(255.0f)));
}

template <bool one_row, bool shape, PixelOrder order>
ZED_AVX512 void shade_opaque_tables16(const TextureRun& run, const Source& source, int groups, float y_weight) {
    const TableChannels t = table_channels(*source.top, *source.bottom);
    const __m512 u = _mm512_set1_ps(run.u), du = _mm512_set1_ps(run.du);
    const __m512 size = _mm512_set1_ps(static_cast<float>(run.texture->width));
    const __m512 inset = _mm512_set1_ps(run.inset), squeeze = _mm512_set1_ps(run.squeeze);
    const bool divide = run.inset != 0.0f || run.squeeze != 1.0f;
    const __m512 wy = _mm512_set1_ps(y_weight), inv = _mm512_set1_ps(inv_255);
    const __m512i steps = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m512i one = _mm512_set1_epi32(1);
    uint8_t* const pixels = run.pixels;
    const int first = run.first, end = run.end;
    for (int g = 0; g < groups; g += 2) {
        const int i = first + 8 * g;
        const int n = end - i;
        const __mmask16 lanes = n >= 16 ? __mmask16{0xffff} : static_cast<__mmask16>((1u << n) - 1);
        // taps8
        const __m512 k = _mm512_cvtepi32_ps(_mm512_add_epi32(_mm512_set1_epi32(i), steps));
        __m512 tx = _mm512_add_ps(u, _mm512_mul_ps(du, k));
        if (shape) {
            if (divide) tx = _mm512_div_ps(_mm512_sub_ps(tx, inset), squeeze);
            tx = _mm512_min_ps(_mm512_max_ps(tx, _mm512_set1_ps(0.002f)), _mm512_set1_ps(0.998f));
        }
        __m512 c = _mm512_sub_ps(_mm512_mul_ps(tx, size), _mm512_set1_ps(0.5f));
        c = _mm512_min_ps(_mm512_max_ps(c, _mm512_set1_ps(-1.0f)), size);
        const __m512 f = _mm512_roundscale_ps(c, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
        const __m512 weight = _mm512_sub_ps(c, f);
        // window: entries index and index + 1 of every lookup, from the first's
        const __m512i index = _mm512_add_epi32(_mm512_cvttps_epi32(f), one);
        const int base = _mm_cvtsi128_si32(_mm512_castsi512_si128(index));
        const __m512i at = _mm512_sub_epi32(index, _mm512_set1_epi32(base));
        if (_mm512_mask_cmpge_epu32_mask(lanes, at, _mm512_set1_epi32(15)) != 0) {
            shade_plain<one_row, shape, SourceKind::table, order>(run, source, g, std::min(g + 2, groups), y_weight);
            continue;
        }
        const __m512i next = _mm512_add_epi32(at, one);
        __m512 channels[3];
        for (int ch = 0; ch < 3; ++ch) {
            const __m512 top_entries = _mm512_loadu_ps(t.top_values(ch) + base);
            const __m512 top = lerp16(_mm512_permutexvar_ps(at, top_entries),
                                      _mm512_permutexvar_ps(next, top_entries), weight);
            if (one_row) {
                channels[ch] = _mm512_mul_ps(top, inv);
            } else {
                const __m512 bottom_entries = _mm512_loadu_ps(t.bottom_values(ch) + base);
                const __m512 bottom = lerp16(_mm512_permutexvar_ps(at, bottom_entries),
                                             _mm512_permutexvar_ps(next, bottom_entries), weight);
                channels[ch] = _mm512_mul_ps(lerp16(top, bottom, wy), inv);
            }
        }
        const __m512i red = solid_bytes16(channels[order == PixelOrder::bgra ? 2 : 0]);
        const __m512i green = solid_bytes16(channels[1]);
        const __m512i blue = solid_bytes16(channels[order == PixelOrder::bgra ? 0 : 2]);
        const __m512i words = _mm512_or_si512(
            _mm512_or_si512(red, _mm512_slli_epi32(green, 8)),
            _mm512_or_si512(_mm512_slli_epi32(blue, 16), _mm512_set1_epi32(static_cast<int>(0xff000000u))));
        _mm512_mask_storeu_epi32(pixels + static_cast<size_t>(i) * 4, lanes, words);
    }
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

bool avx512_usable() {
    static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
                            __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512dq");
    return has;
}
#endif

template <bool one_row, bool shape, SourceKind kind>
ZED_AVX2 void shade_plain_in_order(const TextureRun& run, const Source& source, int groups, float y_weight) {
#if defined(ZED_RASTER_AVX512)
    if (kind == SourceKind::table && source.top->opaque && source.bottom->opaque && avx512_usable()) {
        if (run.order == PixelOrder::bgra)
            shade_opaque_tables16<one_row, shape, PixelOrder::bgra>(run, source, groups, y_weight);
        else
            shade_opaque_tables16<one_row, shape, PixelOrder::rgba>(run, source, groups, y_weight);
        return;
    }
#endif
    const bool solid = kind == SourceKind::table  ? source.top->opaque && source.bottom->opaque
                       : kind == SourceKind::kept ? source.opaque
                                                  : false;
    if constexpr (kind != SourceKind::texels) {
        if (solid) {
            if (run.order == PixelOrder::bgra)
                shade_plain<one_row, shape, kind, PixelOrder::bgra, true>(run, source, 0, groups, y_weight);
            else
                shade_plain<one_row, shape, kind, PixelOrder::rgba, true>(run, source, 0, groups, y_weight);
            return;
        }
    }
    if (run.order == PixelOrder::bgra)
        shade_plain<one_row, shape, kind, PixelOrder::bgra>(run, source, 0, groups, y_weight);
    else
        shade_plain<one_row, shape, kind, PixelOrder::rgba>(run, source, 0, groups, y_weight);
}

// The run's pixels: texture times color (a shape's alpha times the
// coverage, over its checkerboard), blended.
template <bool one_row, bool shape>
ZED_AVX2 void shade(const TextureRun& run, const Source& source, int groups, float y_weight) {
    const __m256 wy = _mm256_set1_ps(y_weight);
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 u0 = _mm256_set1_ps(run.u), du = _mm256_set1_ps(run.du);
    const __m256 coverage = _mm256_set1_ps(run.coverage);
    const __m256 size_x = _mm256_set1_ps(run.size_x), cell = _mm256_set1_ps(run.cell);
    const __m256 cell_y = _mm256_set1_ps(run.cell_y);
    const __m256 color[4] = {_mm256_set1_ps(run.color.r), _mm256_set1_ps(run.color.g),
                             _mm256_set1_ps(run.color.b), _mm256_set1_ps(run.color.a)};
    const __m256 dcolor[4] = {_mm256_set1_ps(run.dcolor.r), _mm256_set1_ps(run.dcolor.g),
                              _mm256_set1_ps(run.dcolor.b), _mm256_set1_ps(run.dcolor.a)};
    // The sampled values are finite, and x * 1 is x for every finite x.
    const bool white = run.flat_color && run.color.r == 1.0f && run.color.g == 1.0f &&
                       run.color.b == 1.0f && run.color.a == 1.0f;
    const bool covered = run.coverage == 1.0f;
    if (white && (!shape || (!run.checker && covered))) {
        if (source.tops)
            shade_plain_in_order<one_row, shape, SourceKind::kept>(run, source, groups, y_weight);
        else if (source.top)
            shade_plain_in_order<one_row, shape, SourceKind::table>(run, source, groups, y_weight);
        else
            shade_plain_in_order<one_row, shape, SourceKind::texels>(run, source, groups, y_weight);
        return;
    }
    // With blending, a pixel under alpha 0 keeps its bytes: groups whose
    // texels are all transparent (the margins and holes of glyphs) are left
    // alone, unless a checkerboard shows through them.
    const bool skip_clear = run.alpha_blend && !(shape && run.checker);
    const bool from_texels = !source.tops && !source.top;
    const TapTerms terms = tap_terms(run, run.texture->width);
    const __m256i alpha_bits = _mm256_set1_epi32(static_cast<int>(0xff000000u));
    const __m256i color_bits = _mm256_set1_epi32(0x00ffffff);
    const __m256i steps = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    for (int g = 0; g < groups; ++g) {
        const int i = run.first + 8 * g;
        const int n = run.end - i;
        Lanes s;
        if (from_texels) {
            const Taps8 taps = taps8<shape>(terms, pixel_steps(i));
            const Texels t = fetch<one_row>(source.row0, source.row1, run.texture->width, taps.floor);
            const __m256i any = _mm256_or_si256(_mm256_or_si256(t.t00, t.t10), _mm256_or_si256(t.t01, t.t11));
            if (skip_clear && _mm256_testz_si256(any, alpha_bits)) continue;
            const __m256i all = _mm256_and_si256(_mm256_and_si256(t.t00, t.t10), _mm256_and_si256(t.t01, t.t11));
            if (_mm256_testc_si256(all, color_bits)) {
                // White texels (the glyph atlas) filter to 255 whatever the
                // weights: every color channel is 255 * inv_255.
                s.r = s.g = s.b = _mm256_set1_ps(opaque_alpha);
                s.a = _mm256_testc_si256(all, alpha_bits) ? _mm256_set1_ps(opaque_alpha)
                                                          : texel_channel<one_row, 24>(t, taps.weight, wy);
            } else {
                s = texel_lanes<one_row>(t, taps, wy);
            }
        } else {
            s = sampled<one_row, shape>(run, source, g, wy);
        }
        const __m256 k = _mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_set1_epi32(i), steps));
        if (!run.flat_color) {
            s = {_mm256_mul_ps(s.r, lerp_color(color[0], dcolor[0], k)),
                 _mm256_mul_ps(s.g, lerp_color(color[1], dcolor[1], k)),
                 _mm256_mul_ps(s.b, lerp_color(color[2], dcolor[2], k)),
                 _mm256_mul_ps(s.a, lerp_color(color[3], dcolor[3], k))};
        } else if (!white) {
            s = {_mm256_mul_ps(s.r, color[0]), _mm256_mul_ps(s.g, color[1]), _mm256_mul_ps(s.b, color[2]),
                 _mm256_mul_ps(s.a, color[3])};
        }
        if (shape && run.checker) {
            // on_board(c, board(cell_x(u), cell_y)), opaque.
            const __m256 u = _mm256_add_ps(u0, _mm256_mul_ps(du, k));
            const __m256 gx = floor_lanes(_mm256_div_ps(_mm256_mul_ps(u, size_x), cell));
            const __m256 cells = _mm256_add_ps(gx, cell_y);
            const __m256 odd = _mm256_sub_ps(
                cells, _mm256_mul_ps(_mm256_set1_ps(2.0f), floor_lanes(_mm256_div_ps(cells, _mm256_set1_ps(2.0f)))));
            const __m256 board = _mm256_add_ps(one, _mm256_mul_ps(_mm256_set1_ps(0.76f - 1.0f), odd));
            s = {on_board(board, s.r, s.a), on_board(board, s.g, s.a), on_board(board, s.b, s.a), one};
        }
        if (shape && !covered) s.a = _mm256_mul_ps(s.a, coverage);
        int* out = reinterpret_cast<int*>(run.pixels + static_cast<size_t>(i) * 4);
        if (n >= 8) {
            const __m256i dst = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), blend(s, dst, run.alpha_blend, run.order));
        } else {
            const __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(n), steps);
            const __m256i dst = _mm256_maskload_epi32(out, mask);
            _mm256_maskstore_epi32(out, mask, blend(s, dst, run.alpha_blend, run.order));
        }
    }
}

// Kept filtered rows pay where spans repeat the taps of the one before
// (a triangle whose rows start at the same pixel with the same u) or where
// one of the rows is kept already; elsewhere (the spans along a diagonal
// edge) each pixel is filtered straight from the texel tables or texels.
template <bool one_row, bool shape>
ZED_AVX2 void run_pixels(const TextureRun& run, const int* row0, const int* row1, float y_weight,
                         FilterCache& cache) {
    const int groups = (run.end - run.first + 7) / 8;
    const TapInputs inputs = tap_inputs(run);
    const bool repeats = same(cache.last, inputs);
    const void* const last_row = cache.last_row;
    cache.last = inputs;
    cache.last_row = row0;
    // With one texel row, a kept row pays only where runs keep reading the
    // same one (a texture one texel high, or stretched along y): glyphs
    // drawn a texel a pixel read a new row in every run.
    const bool reuse = one_row ? repeats && last_row == row0 : repeats;
    Source source;
    if (reuse || kept_row(cache, inputs, row0) || (!one_row && kept_row(cache, inputs, row1))) {
        const FilteredRow& top = filtered<shape>(run, row0, groups, cache, nullptr);
        const FilteredRow& bottom = one_row ? top : filtered<shape>(run, row1, groups, cache, &top);
        source.tops = top.lanes.data();
        source.bottoms = bottom.lanes.data();
        source.opaque = top.opaque && bottom.opaque;
    } else if (magnified<shape>(run)) {
        int lo, hi;
        entries_of<shape>(run, inputs.width, 0, groups, &lo, &hi);
        source.top = &table(cache, row0, inputs.width, lo, hi, nullptr);
        source.bottom = one_row ? source.top : &table(cache, row1, inputs.width, lo, hi, source.top);
    } else {
        source.row0 = row0;
        source.row1 = row1;
    }
    shade<one_row, shape>(run, source, groups, y_weight);
}

}  // namespace

// to_byte(weighted + p * keep), as sse2's blended_word mixes a channel.
ZED_AVX2 inline __m256i weighted_mix(__m256 weighted, __m256 p, __m256 keep) {
    return to_bytes(_mm256_add_ps(weighted, _mm256_mul_ps(p, keep)));
}

// The color's terms as sse2::blend_color works them out: the clamped
// channels times alpha * 255, and 1 - alpha.
ZED_AVX2 void blend_translucent_run(uint8_t* pixels, int count, FragmentColor color,
                                    PixelOrder order) {
    color = in_order(color, order);
    // clamp01_lanes: NaN gives 0, as maxps gives its second operand.
    const auto clamp = [](float v) {
        const float low = v > 0.0f ? v : 0.0f;
        return low < 1.0f ? low : 1.0f;
    };
    const float a = clamp(color.a);
    const float weight = a * 255.0f;
    const __m256 r = _mm256_set1_ps(clamp(color.r) * weight), g = _mm256_set1_ps(clamp(color.g) * weight);
    const __m256 b = _mm256_set1_ps(clamp(color.b) * weight), keep = _mm256_set1_ps(1.0f - a);
    const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xff000000u));
    const __m256i steps = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    int* out = reinterpret_cast<int*>(pixels);
    for (int i = 0; i < count; i += 8) {
        const bool full = count - i >= 8;
        const __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(count - i), steps);
        const __m256i dst = full ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out + i))
                                 : _mm256_maskload_epi32(out + i, mask);
        const __m256i words = _mm256_or_si256(
            pack(weighted_mix(r, channel<0>(dst), keep), weighted_mix(g, channel<8>(dst), keep),
                 weighted_mix(b, channel<16>(dst), keep), _mm256_setzero_si256()),
            _mm256_and_si256(dst, alpha));
        if (full)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), words);
        else
            _mm256_maskstore_epi32(out + i, mask, words);
    }
}

void texture_run(const TextureRun& run) {
    if (!run.cache) {  // a cache for this run alone, built only then
        FilterCache own;
        TextureRun with_cache = run;
        with_cache.cache = &own;
        texture_run(with_cache);
        return;
    }
    const TextureSampler& t = *run.texture;
    const Taps y = taps(run.ty, t.height);
    const int* row0 = reinterpret_cast<const int*>(t.rgba + static_cast<size_t>(y.first) * t.width * 4);
    const int* row1 = reinterpret_cast<const int*>(t.rgba + static_cast<size_t>(y.second) * t.width * 4);
    FilterCache& cache = *run.cache;
    // A vertical weight of 0 adds (bottom - top) * 0 to top: the first row
    // alone gives the same.
    const bool one_row = row0 == row1 || y.weight == 0.0f;
    if (run.shape)
        one_row ? run_pixels<true, true>(run, row0, row1, y.weight, cache)
                : run_pixels<false, true>(run, row0, row1, y.weight, cache);
    else
        one_row ? run_pixels<true, false>(run, row0, row1, y.weight, cache)
                : run_pixels<false, false>(run, row0, row1, y.weight, cache);
}

}  // namespace shell::soft::avx2

#endif
