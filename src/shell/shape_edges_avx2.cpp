// The shape shader's coverage eight pixels at a time (shape_edges.h). Each
// lane goes through the scalar program's float operations in its order;
// std::max(a, b) is maxps(b, a) and std::min(a, b) is minps(b, a), NaN and
// signed zeros included, and sqrt and division are correctly rounded in
// both.
#include "shell/shape_edges.h"

#if defined(ZED_RASTER_AVX2)

#include <immintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace shell::soft::avx2 {

// Only u and du come from both rows; size_x, edge_x, radius, stroke, blur and qy are read from row
// alone, so right_row must carry the same values for its lanes to be right. Eight floats and eight
// bits come back even where a lane lies outside the span, so the callers mask off the lanes they
// have no pixel for.
__attribute__((target("avx2"))) unsigned edge_coverage(const EdgeRow& row, int left,
                                                       const EdgeRow& right_row, int right,
                                                       float* coverage) {
    const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.0f), half = _mm256_set1_ps(0.5f);
    // Indices are added as integers and converted once, like the scalar float(i): left 10 and
    // right 40 give 10 to 13 and 40 to 43.
    const __m256 k = _mm256_cvtepi32_ps(
        _mm256_add_epi32(_mm256_setr_epi32(left, left, left, left, right, right, right, right),
                         _mm256_setr_epi32(0, 1, 2, 3, 0, 1, 2, 3)));
    const __m256 u0 = _mm256_setr_ps(row.u, row.u, row.u, row.u, right_row.u, right_row.u,
                                     right_row.u, right_row.u);
    const __m256 du = _mm256_setr_ps(row.du, row.du, row.du, row.du, right_row.du, right_row.du,
                                     right_row.du, right_row.du);
    // Multiply and add stay separate: a fused operation rounds once and could differ from the
    // scalar result in the last bit.
    const __m256 u = _mm256_add_ps(u0, _mm256_mul_ps(du, k));
    // q.x = abs((u - 0.5) * size.x) - edge.x
    const __m256 scaled = _mm256_mul_ps(_mm256_sub_ps(u, half), _mm256_set1_ps(row.size_x));
    const __m256 qx = _mm256_sub_ps(_mm256_andnot_ps(_mm256_set1_ps(-0.0f), scaled),
                                    _mm256_set1_ps(row.edge_x));
    // length(max(q, 0)) + min(max(q.x, q.y), 0) - radius
    const float my = std::max(row.qy, 0.0f);
    const __m256 qy = _mm256_set1_ps(row.qy);
    const __m256 mx = _mm256_max_ps(zero, qx);
    const __m256 length = _mm256_sqrt_ps(_mm256_add_ps(_mm256_mul_ps(mx, mx), _mm256_set1_ps(my * my)));
    // Nonzero only where both q.x and q.y are negative. With q.x = -3, q.y = 2 and radius 8,
    // length is 2 and this is 0, so d is -6.
    const __m256 inside = _mm256_min_ps(zero, _mm256_max_ps(qy, qx));
    const __m256 d = _mm256_sub_ps(_mm256_add_ps(length, inside), _mm256_set1_ps(row.radius));
    // clamp(0.5 - d / blur, 0, 1), times clamp(0.5 + d + stroke, 0, 1) in an outline
    const __m256 fill = _mm256_min_ps(
        one, _mm256_max_ps(zero, _mm256_sub_ps(half, _mm256_div_ps(d, _mm256_set1_ps(row.blur)))));
    __m256 a = fill, middle;
    if (row.stroke > 0.0f) {
        const __m256 ring = _mm256_min_ps(
            one, _mm256_max_ps(zero, _mm256_add_ps(_mm256_add_ps(half, d), _mm256_set1_ps(row.stroke))));
        a = _mm256_mul_ps(fill, ring);
        // Inside the outline the clamp gives exactly 0, so equality is a sound test: stroke 2 and
        // d = -3 give 0.5 - 3 + 2 = -0.5, clamped to 0.
        middle = _mm256_cmp_ps(ring, zero, _CMP_EQ_OQ);
    } else {
        middle = _mm256_cmp_ps(fill, one, _CMP_EQ_OQ);
    }
    const __m256 flat = _mm256_set1_ps(std::min(row.qy, 0.0f));
    // Here mx is 0 and max(q.x, q.y) is q.y, so d is the same for all such pixels even when
    // coverage is partial: q.y = -0.2, radius 0 and blur 1 give a fill of 0.7 throughout.
    middle = _mm256_or_ps(middle, _mm256_cmp_ps(qx, flat, _CMP_LE_OQ));
    _mm256_storeu_ps(coverage, a);
    return static_cast<unsigned>(_mm256_movemask_ps(middle));
}

__attribute__((target("avx2"))) unsigned edge_coverage(const EdgeRow& row, int left, int right,
                                                       float* coverage) {
    return edge_coverage(row, left, row, right, coverage);
}

// Pixels are overwritten, not blended, so both colors must be opaque. The pixels pointer is the
// row's pixel 0, not `first`. On an early stop the caller carries on cell by cell from the
// returned index.
__attribute__((target("avx2"))) int checker_pixels(const CheckerRow& row, int first, int end,
                                                   const uint8_t* light, const uint8_t* dark,
                                                   uint8_t* pixels) {
    uint32_t light_word, dark_word;
    std::memcpy(&light_word, light, 4);
    std::memcpy(&dark_word, dark, 4);
    const __m256i light_words = _mm256_set1_epi32(static_cast<int>(light_word));
    const __m256i dark_words = _mm256_set1_epi32(static_cast<int>(dark_word));
    const __m256 u0 = _mm256_set1_ps(row.u), du = _mm256_set1_ps(row.du);
    const __m256 size_x = _mm256_set1_ps(row.size_x), checker = _mm256_set1_ps(row.checker);
    const __m256 gy = _mm256_set1_ps(row.gy), two = _mm256_set1_ps(2.0f);
    const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.0f);
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    for (int i = first; i < end; i += 8) {
        const __m256i index = _mm256_add_epi32(_mm256_set1_epi32(i), lanes);
        // cell_x: floor_exact(u * size_x / checker), which is floor's value
        const __m256 u = _mm256_add_ps(u0, _mm256_mul_ps(du, _mm256_cvtepi32_ps(index)));
        const __m256 gx = _mm256_floor_ps(_mm256_div_ps(_mm256_mul_ps(u, size_x), checker));
        // board: k = (gx + gy) - 2 * floor_exact((gx + gy) / 2); 1 at k = 0, 0.76 at k = 1
        const __m256 s = _mm256_add_ps(gx, gy);
        // Cells 4 and 3 sum to 7, and 7 - 2 * 3 = 1 is dark. Flooring keeps this right below zero:
        // -3 - 2 * -2 is also 1.
        const __m256 k = _mm256_sub_ps(s, _mm256_mul_ps(two, _mm256_floor_ps(_mm256_div_ps(s, two))));
        const __m256 is_light = _mm256_cmp_ps(k, zero, _CMP_EQ_OQ);
        const __m256 is_dark = _mm256_cmp_ps(k, one, _CMP_EQ_OQ);
        const int n = std::min(8, end - i);
        // One bit per pixel before `end`, so 3 remaining pixels give 0b111 and the lanes past the
        // end cannot cause a stop.
        const unsigned wanted = (1u << n) - 1;
        // A NaN k fails both ordered compares. Returning before the store leaves this group
        // untouched for the caller to draw.
        if ((static_cast<unsigned>(_mm256_movemask_ps(_mm256_or_ps(is_light, is_dark))) & wanted) != wanted)
            return i;
        const __m256i words = _mm256_blendv_epi8(dark_words, light_words, _mm256_castps_si256(is_light));
        __m256i* const out = reinterpret_cast<__m256i*>(pixels + static_cast<size_t>(i) * 4);
        // The last, partial group stores only its first n lanes, since the bytes from `end` on are
        // not this run's to write.
        if (n == 8)
            _mm256_storeu_si256(out, words);
        else
            _mm256_maskstore_epi32(reinterpret_cast<int*>(out),
                                   _mm256_cmpgt_epi32(_mm256_set1_epi32(n), lanes), words);
    }
    return end;
}

}  // namespace shell::soft::avx2

#endif
