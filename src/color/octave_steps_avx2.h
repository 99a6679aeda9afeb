// AVX2 lookups in the octave byte tables, four inputs at a time, for the
// OKLCH plane's AVX2 rows (oklch_plane_avx2.cpp, which gives their gain).
#pragma once

#include "color/byte_steps.h"

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>

#define ZED_OCTAVE_STEPS_AVX2 1
// An octave lookup of four inputs (not NaN) in two halves, so that the
// entries' loads can come in a pass of their own: a pass of arithmetic and a
// pass of loads run faster than one loop of both. For processors with AVX2
// only.
struct OctaveLookup {
    // The clamped inputs' bit patterns.
    __m256i bits;
    // Their entries' indices, each `offset` entries further, so that one
    // array can hold several tables.
    __m256i index;
};

[[gnu::target("avx2")]] inline OctaveLookup octave_lookup_avx2(__m256d x, __m256i offset) {
    const __m256d unit =
        _mm256_min_pd(_mm256_max_pd(x, _mm256_set1_pd(OctaveByteSteps::floor)), _mm256_set1_pd(1.0));
    const __m256i bits = _mm256_castpd_si256(unit);
    return {bits, _mm256_add_epi64(_mm256_srli_epi64(bits, OctaveByteSteps::shift),
                                   _mm256_sub_epi64(offset, _mm256_set1_epi64x(OctaveByteSteps::first_bucket)))};
}

// The entries at four stored indices plus the lookup's bits: each lane's byte
// in its top byte. Four loads rather than a gather, which is slower on many
// processors.
[[gnu::target("avx2")]] inline __m256i octave_sums_avx2(const uint64_t* entries, const uint64_t* index, __m256i bits) {
    const auto entry = [&](int i) { return static_cast<long long>(entries[index[i]]); };
    const __m128i low_pair = _mm_insert_epi64(_mm_cvtsi64_si128(entry(0)), entry(1), 1);
    const __m128i high_pair = _mm_insert_epi64(_mm_cvtsi64_si128(entry(2)), entry(3), 1);
    return _mm256_add_epi64(_mm256_inserti128_si256(_mm256_castsi128_si256(low_pair), high_pair, 1), bits);
}
#endif
