// SSE2 plane rows: color/format_plane_dimmed/yuv 0.19 ms CPU with them, 1.95 ms with the scalar rows.
#include "color/plane_rows.h"

#if defined(__SSE2__)

#include <emmintrin.h>

#include <array>

#include "color/display_range.h"

namespace sse2 {

// The same float operations as fast_to_byte (max with 0, which also turns
// NaN into 0, min with 1, times 255, truncate, compare the remainder with one
// half) give the same bytes, four pixels at a time.
void put_opaque_row(const float* red, const float* green, const float* blue, uint8_t* out) {
    static_assert(plane_size % 4 == 0);
    const __m128 zero = _mm_setzero_ps();
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 scale = _mm_set1_ps(255.0f);
    const __m128 half = _mm_set1_ps(0.5f);
    const auto bytes = [&](const float* channel) {
        const __m128 x = _mm_min_ps(_mm_max_ps(_mm_loadu_ps(channel), zero), one);
        const __m128 scaled = _mm_mul_ps(x, scale);
        const __m128i whole = _mm_cvttps_epi32(scaled);
        const __m128 rest = _mm_sub_ps(scaled, _mm_cvtepi32_ps(whole));
        // The comparison's all-ones lanes are -1: subtracting them adds one.
        return _mm_sub_epi32(whole, _mm_castps_si128(_mm_cmpge_ps(rest, half)));
    };
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (int c = 0; c < plane_size; c += 4) {
        const __m128i rgba = _mm_or_si128(
            _mm_or_si128(bytes(red + c), _mm_slli_epi32(bytes(green + c), 8)),
            _mm_or_si128(_mm_slli_epi32(bytes(blue + c), 16), opaque));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + c * 4), rgba);
    }
}

// Max with 0 turns a NaN into 0 where the scalar clamp keeps it: for non-NaN
// channels only.
void put_range_row(const float* red, const float* green, const float* blue, bool dim, uint8_t* out) {
    const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f);
    const __m128 low_edge = _mm_set1_ps(-range_margin), high_edge = _mm_set1_ps(1.0f + range_margin);
    const __m128 dim_mask = _mm_castsi128_ps(_mm_set1_epi32(dim ? -1 : 0));
    const __m128 dark = _mm_set1_ps(0.08f), squeeze = _mm_set1_ps(0.22f);
    alignas(16) std::array<std::array<float, plane_size>, 3> levels;
    for (int c = 0; c < plane_size; c += 4) {
        const __m128 r = _mm_loadu_ps(red + c), g = _mm_loadu_ps(green + c), b = _mm_loadu_ps(blue + c);
        const __m128 inside = _mm_and_ps(_mm_cmpge_ps(_mm_min_ps(_mm_min_ps(r, g), b), low_edge),
                                         _mm_cmple_ps(_mm_max_ps(_mm_max_ps(r, g), b), high_edge));
        const __m128 dimmed = _mm_andnot_ps(inside, dim_mask);
        const __m128* channels[3] = {&r, &g, &b};
        for (int ch = 0; ch < 3; ++ch) {
            const __m128 unit = _mm_min_ps(_mm_max_ps(*channels[ch], zero), one);
            const __m128 squeezed = _mm_add_ps(_mm_mul_ps(_mm_sub_ps(unit, dark), squeeze), dark);
            _mm_store_ps(&levels[ch][c], _mm_or_ps(_mm_and_ps(dimmed, squeezed), _mm_andnot_ps(dimmed, unit)));
        }
    }
    sse2::put_opaque_row(levels[0].data(), levels[1].data(), levels[2].data(), out);
}

}  // namespace sse2

#endif
