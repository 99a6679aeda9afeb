// AVX2 textured runs (shapes, default material): raster/area_plane_magnified/4 takes 4.7 ms of CPU with them, 10.6 ms without.
#include "shell/raster_fast.h"

#if defined(ZED_RASTER_AVX2)

#include <immintrin.h>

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
ZED_AVX2 inline __m256i blend(Lanes s, __m256i dst, bool alpha_blend) {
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

template <bool one_row, bool shape>
ZED_AVX2 void run_pixels(const TextureRun& run, const int* row0, const int* row1, float y_weight) {
    const TextureSampler& t = *run.texture;
    const __m256 wy = _mm256_set1_ps(y_weight);
    const __m256 size = _mm256_set1_ps(static_cast<float>(t.width));
    const __m256 last = _mm256_set1_ps(static_cast<float>(t.width - 1));
    const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.0f);
    const __m256 u0 = _mm256_set1_ps(run.u), du = _mm256_set1_ps(run.du);
    const __m256 inset = _mm256_set1_ps(run.inset), squeeze = _mm256_set1_ps(run.squeeze);
    const __m256 coverage = _mm256_set1_ps(run.coverage);
    const __m256 size_x = _mm256_set1_ps(run.size_x), cell = _mm256_set1_ps(run.cell);
    const __m256 cell_y = _mm256_set1_ps(run.cell_y);
    const __m256 color[4] = {_mm256_set1_ps(run.color.r), _mm256_set1_ps(run.color.g),
                             _mm256_set1_ps(run.color.b), _mm256_set1_ps(run.color.a)};
    const __m256 dcolor[4] = {_mm256_set1_ps(run.dcolor.r), _mm256_set1_ps(run.dcolor.g),
                              _mm256_set1_ps(run.dcolor.b), _mm256_set1_ps(run.dcolor.a)};
    const __m256i steps = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256 opaque_alpha = _mm256_set1_ps(255.0f * inv_255);
    for (int i = run.first; i < run.end; i += 8) {
        const int n = run.end - i;
        const __m256 k = _mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_set1_epi32(i), steps));
        // The texture's x (for a shape as tex_x gives it), then the taps of
        // sample_row.
        const __m256 u = _mm256_add_ps(u0, _mm256_mul_ps(du, k));
        __m256 tx = u;
        if (shape) {
            tx = _mm256_div_ps(_mm256_sub_ps(tx, inset), squeeze);
            tx = _mm256_min_ps(_mm256_max_ps(tx, _mm256_set1_ps(0.002f)), _mm256_set1_ps(0.998f));
        }
        __m256 c = _mm256_sub_ps(_mm256_mul_ps(tx, size), _mm256_set1_ps(0.5f));
        c = _mm256_min_ps(_mm256_max_ps(c, _mm256_set1_ps(-1.0f)), size);
        const __m256 f = floor_lanes(c);
        const __m256 wx = _mm256_sub_ps(c, f);
        const __m256i first = _mm256_cvttps_epi32(_mm256_min_ps(_mm256_max_ps(f, zero), last));
        const __m256i second =
            _mm256_cvttps_epi32(_mm256_min_ps(_mm256_max_ps(_mm256_add_ps(f, one), zero), last));
        const Texels<one_row> texels = fetch<one_row>(row0, row1, t.width, first, second);
        // Four opaque texels give 255 + 0 * w at every step: alpha 255 / 255.
        const __m256i all = _mm256_and_si256(_mm256_and_si256(texels.t00, texels.t10),
                                             _mm256_and_si256(texels.t01, texels.t11));
        const __m256 alpha = _mm256_testc_si256(all, _mm256_set1_epi32(static_cast<int>(0xff000000u)))
                                 ? opaque_alpha
                                 : sample_channel<one_row, 24>(texels, wx, wy);
        Lanes s{sample_channel<one_row, 0>(texels, wx, wy), sample_channel<one_row, 8>(texels, wx, wy),
                sample_channel<one_row, 16>(texels, wx, wy), alpha};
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
            const __m256 gx = floor_lanes(_mm256_div_ps(_mm256_mul_ps(u, size_x), cell));
            const __m256 g = _mm256_add_ps(gx, cell_y);
            const __m256 odd =
                _mm256_sub_ps(g, _mm256_mul_ps(_mm256_set1_ps(2.0f), floor_lanes(_mm256_div_ps(g, _mm256_set1_ps(2.0f)))));
            const __m256 board = _mm256_add_ps(one, _mm256_mul_ps(_mm256_set1_ps(0.76f - 1.0f), odd));
            s = {on_board(board, s.r, s.a), on_board(board, s.g, s.a), on_board(board, s.b, s.a), one};
        }
        if (shape) s.a = _mm256_mul_ps(s.a, coverage);
        int* out = reinterpret_cast<int*>(run.pixels + static_cast<size_t>(i) * 4);
        if (n >= 8) {
            const __m256i dst = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), blend(s, dst, run.alpha_blend));
        } else {
            const __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(n), steps);
            const __m256i dst = _mm256_maskload_epi32(out, mask);
            _mm256_maskstore_epi32(out, mask, blend(s, dst, run.alpha_blend));
        }
    }
}

}  // namespace

void texture_run(const TextureRun& run) {
    const TextureSampler& t = *run.texture;
    const Taps y = taps(run.ty, t.height);
    const int* row0 = reinterpret_cast<const int*>(t.rgba + static_cast<size_t>(y.first) * t.width * 4);
    const int* row1 = reinterpret_cast<const int*>(t.rgba + static_cast<size_t>(y.second) * t.width * 4);
    // A vertical weight of 0 adds (bottom - top) * 0 to top: the first row
    // alone gives the same.
    const bool one_row = row0 == row1 || y.weight == 0.0f;
    if (run.shape)
        one_row ? run_pixels<true, true>(run, row0, row1, y.weight) : run_pixels<false, true>(run, row0, row1, y.weight);
    else
        one_row ? run_pixels<true, false>(run, row0, row1, y.weight) : run_pixels<false, false>(run, row0, row1, y.weight);
}

}  // namespace shell::soft::avx2

#endif
