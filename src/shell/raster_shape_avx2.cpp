// AVX2 textured runs (shapes, default material) and translucent color runs: raster/area_plane_magnified/4 takes 2.95 ms of CPU with them, 6.28 ms without.
#include "shell/raster_fast.h"

#if defined(ZED_RASTER_AVX2)

#include <immintrin.h>

#include <bit>
#include <cstdint>
#include <utility>

namespace shell::soft::avx2 {
namespace {

#define ZED_AVX2 __attribute__((target("avx2")))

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
    const __m256i low = shift == 0 ? words : _mm256_srli_epi32(words, shift);
    return _mm256_cvtepi32_ps(_mm256_and_si256(low, _mm256_set1_epi32(0xff)));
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

// The texels at `offsets` (0..15) from `base` in a row, without a gather.
ZED_AVX2 inline __m256i window_texels(const int* row, int base, __m256i offsets) {
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + base));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + base + 8));
    const __m256i from_high = _mm256_cmpgt_epi32(offsets, _mm256_set1_epi32(7));
    return _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(low, offsets),
                              _mm256_permutevar8x32_epi32(high, offsets), from_high);
}

// The four texels of eight bilinear lookups: t00, t10 from the first row,
// t01, t11 from the second (the first again when both are one).
template <bool one_row>
struct Texels {
    __m256i t00, t10, t01, t11;
};

// Eight pixels' texels at columns `first` and `second` of rows `row0` and
// `row1` (width texels each). Lookups close together, as in a magnified or
// slightly shrunk texture, come from a window of 16 texels.
template <bool one_row>
ZED_AVX2 inline Texels<one_row> fetch(const int* row0, const int* row1, int width, __m256i first,
                                      __m256i second) {
    Texels<one_row> t;
    if (width >= 16) {
        const int a = _mm256_extract_epi32(first, 0), b = _mm256_extract_epi32(first, 7);
        int base = a < b ? a : b;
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

// One channel of sample_reference, as sse2::sample_row gives it: with one
// row, bottom equals top and the vertical step adds nothing.
template <bool one_row, int shift>
ZED_AVX2 inline __m256 sample_channel(const Texels<one_row>& t, __m256 wx, __m256 wy) {
    const __m256 top = lerp(channel<shift>(t.t00), channel<shift>(t.t10), wx);
    if (one_row) return _mm256_mul_ps(top, _mm256_set1_ps(inv_255));
    const __m256 bottom = lerp(channel<shift>(t.t01), channel<shift>(t.t11), wx);
    return _mm256_mul_ps(lerp(top, bottom, wy), _mm256_set1_ps(inv_255));
}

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

// The texture x of the eight pixels from pixel i (for a shape as tex_x
// gives it), and the horizontal taps sample_row takes there.
struct Taps8 {
    __m256i first, second;
    __m256 weight;
};

template <bool shape>
ZED_AVX2 inline Taps8 taps8(const TextureRun& run, int width, __m256 k) {
    const __m256 size = _mm256_set1_ps(static_cast<float>(width));
    const __m256 last = _mm256_set1_ps(static_cast<float>(width - 1));
    const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.0f);
    __m256 tx = _mm256_add_ps(_mm256_set1_ps(run.u), _mm256_mul_ps(_mm256_set1_ps(run.du), k));
    if (shape) {
        tx = _mm256_div_ps(_mm256_sub_ps(tx, _mm256_set1_ps(run.inset)), _mm256_set1_ps(run.squeeze));
        tx = _mm256_min_ps(_mm256_max_ps(tx, _mm256_set1_ps(0.002f)), _mm256_set1_ps(0.998f));
    }
    __m256 c = _mm256_sub_ps(_mm256_mul_ps(tx, size), _mm256_set1_ps(0.5f));
    c = _mm256_min_ps(_mm256_max_ps(c, _mm256_set1_ps(-1.0f)), size);
    const __m256 f = floor_lanes(c);
    Taps8 t;
    t.weight = _mm256_sub_ps(c, f);
    t.first = _mm256_cvttps_epi32(_mm256_min_ps(_mm256_max_ps(f, zero), last));
    t.second = _mm256_cvttps_epi32(_mm256_min_ps(_mm256_max_ps(_mm256_add_ps(f, one), zero), last));
    return t;
}

// One texel row filtered along x for eight pixels, t00 + (t10 - t00) * wx
// per channel, into out[0..31] (r, g, b, a lanes). Two opaque texels give
// 255 + 0 * wx: alpha 255.
template <bool shape>
ZED_AVX2 inline void filter_group(const TextureRun& run, const int* row, int width, int i, float* out) {
    const __m256 k = _mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_set1_epi32(i), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)));
    const Taps8 taps = taps8<shape>(run, width, k);
    const Texels<true> t = fetch<true>(row, row, width, taps.first, taps.second);
    _mm256_storeu_ps(out, lerp(channel<0>(t.t00), channel<0>(t.t10), taps.weight));
    _mm256_storeu_ps(out + 8, lerp(channel<8>(t.t00), channel<8>(t.t10), taps.weight));
    _mm256_storeu_ps(out + 16, lerp(channel<16>(t.t00), channel<16>(t.t10), taps.weight));
    const bool opaque = _mm256_testc_si256(_mm256_and_si256(t.t00, t.t10),
                                           _mm256_set1_epi32(static_cast<int>(0xff000000u)));
    _mm256_storeu_ps(out + 24, opaque ? _mm256_set1_ps(255.0f)
                                      : lerp(channel<24>(t.t00), channel<24>(t.t10), taps.weight));
}

bool same_bits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

// Whether a kept row holds the filtered texels of this run's pixels: the
// same texel row and every input of the pixels' taps the same.
bool holds(const FilteredRow& kept, const TextureRun& run, const int* row) {
    return kept.texels == row && kept.width == run.texture->width && kept.shape == run.shape &&
           kept.first == run.first && same_bits(kept.u, run.u) && same_bits(kept.du, run.du) &&
           same_bits(kept.inset, run.inset) && same_bits(kept.squeeze, run.squeeze);
}

// The texel row filtered for the run's `groups` groups of pixels, from the
// cache where it holds them, filling in what it lacks; `in_use` is not
// replaced.
template <bool shape>
ZED_AVX2 const float* filtered(const TextureRun& run, const int* row, int groups, FilterCache& cache,
                               const FilteredRow* in_use) {
    FilteredRow* kept = nullptr;
    for (FilteredRow& candidate : cache.rows)
        if (holds(candidate, run, row)) kept = &candidate;
    if (!kept) {
        kept = &cache.rows[cache.next];
        if (kept == in_use) kept = &cache.rows[cache.next ^ 1];
        cache.next = static_cast<int>(kept - cache.rows) ^ 1;
        kept->texels = row;
        kept->width = run.texture->width;
        kept->shape = run.shape;
        kept->first = run.first;
        kept->u = run.u;
        kept->du = run.du;
        kept->inset = run.inset;
        kept->squeeze = run.squeeze;
        kept->groups = 0;
    }
    if (kept->groups < groups) {
        kept->lanes.resize(static_cast<size_t>(groups) * 32);
        for (int g = kept->groups; g < groups; ++g)
            filter_group<shape>(run, row, kept->width, run.first + 8 * g, kept->lanes.data() + 32 * g);
        kept->groups = groups;
    }
    return kept->lanes.data();
}

// The second step of sample_reference, as sse2::sample_row takes it: with
// one row, bottom equals top and the vertical step adds nothing.
template <bool one_row>
ZED_AVX2 inline __m256 vertical(const float* top, const float* bottom, __m256 wy) {
    const __m256 t = _mm256_loadu_ps(top);
    if (one_row) return _mm256_mul_ps(t, _mm256_set1_ps(inv_255));
    return _mm256_mul_ps(lerp(t, _mm256_loadu_ps(bottom), wy), _mm256_set1_ps(inv_255));
}

template <bool one_row, bool shape>
ZED_AVX2 void run_pixels(const TextureRun& run, const int* row0, const int* row1, float y_weight,
                         FilterCache& cache) {
    const int groups = (run.end - run.first + 7) / 8;
    const float* tops = filtered<shape>(run, row0, groups, cache, nullptr);
    const float* bottoms = tops;
    if (!one_row) {
        const FilteredRow* in_use = nullptr;
        for (const FilteredRow& candidate : cache.rows)
            if (candidate.lanes.data() == tops) in_use = &candidate;
        bottoms = filtered<shape>(run, row1, groups, cache, in_use);
    }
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
    const __m256i steps = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    for (int g = 0; g < groups; ++g) {
        const int i = run.first + 8 * g;
        const int n = run.end - i;
        const float* top = tops + 32 * g;
        const float* bottom = bottoms + 32 * g;
        Lanes s{vertical<one_row>(top, bottom, wy), vertical<one_row>(top + 8, bottom + 8, wy),
                vertical<one_row>(top + 16, bottom + 16, wy), vertical<one_row>(top + 24, bottom + 24, wy)};
        const __m256 k = _mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_set1_epi32(i), steps));
        // Times the color; a shape's alpha times the coverage.
        if (!run.flat_color) {
            s = {_mm256_mul_ps(s.r, lerp_color(color[0], dcolor[0], k)),
                 _mm256_mul_ps(s.g, lerp_color(color[1], dcolor[1], k)),
                 _mm256_mul_ps(s.b, lerp_color(color[2], dcolor[2], k)),
                 _mm256_mul_ps(s.a, lerp_color(color[3], dcolor[3], k))};
        } else {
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
        if (shape) s.a = _mm256_mul_ps(s.a, coverage);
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
    const TextureSampler& t = *run.texture;
    const Taps y = taps(run.ty, t.height);
    const int* row0 = reinterpret_cast<const int*>(t.rgba + static_cast<size_t>(y.first) * t.width * 4);
    const int* row1 = reinterpret_cast<const int*>(t.rgba + static_cast<size_t>(y.second) * t.width * 4);
    FilterCache own;
    FilterCache& cache = run.cache ? *run.cache : own;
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
