// AVX2 OKLCH rows: color/format_plane/oklch 0.20 ms CPU, color/format_plane_without_avx2/oklch 0.75 ms.
#include "color/plane_rows.h"

#if defined(ZED_OKLCH_AVX2)

#include <immintrin.h>

#include <algorithm>
#include <array>

#include "color/byte_steps.h"
#include "color/convert.h"
#include "color/octave_steps_avx2.h"

namespace {

// The octave tables of plain and dimmed pixels one after the other, so that
// one array holds both: an index into the dimmed half is one table further.
struct OklchByteTables {
    static constexpr int stride = OctaveByteSteps::buckets;
    alignas(64) std::array<uint64_t, 2 * stride> entries{};
    bool exact = false;
};

const OklchByteTables& oklch_byte_tables() {
    static const OklchByteTables tables = [] {
        OklchByteTables t;
        const OctaveByteSteps* halves[2] = {&srgb_octave_byte_steps(), &srgb_dim_octave_byte_steps()};
        for (int h = 0; h < 2; ++h)
            std::copy(halves[h]->entries.begin(), halves[h]->entries.end(), t.entries.begin() + h * t.stride);
        t.exact = halves[0]->exact && halves[1]->exact;
        return t;
    }();
    return tables;
}

// A row of the OKLCH plane in two passes. The first, four pixels at a time,
// is oklch_row_linear's arithmetic with the same IEEE operations in the same
// order (AVX2 without FMA, so no product is fused into a sum), the range test
// and the first half of the byte lookups; the second loads the entries and
// writes the pixels. For finite lightness, with exact tables.
#define ZED_AVX2 __attribute__((target("avx2")))

ZED_AVX2 inline __m256d k(double v) { return _mm256_set1_pd(v); }

ZED_AVX2 inline __m256i load(const void* p) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }

// matrix_row four lanes at a time, in its order of operations.
ZED_AVX2 inline __m256d matrix_row_avx2(const std::array<double, 3>& row, __m256d x, __m256d y, __m256d z) {
    return _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(k(row[0]), x), _mm256_mul_pd(k(row[1]), y)),
                         _mm256_mul_pd(k(row[2]), z));
}

// A row of oklab_lms_roots_from_oklab, whose first entry is 1.
ZED_AVX2 inline __m256d root_row(const std::array<double, 3>& row, __m256d l, __m256d a, __m256d b) {
    return _mm256_add_pd(_mm256_add_pd(l, _mm256_mul_pd(k(row[1]), a)), _mm256_mul_pd(k(row[2]), b));
}

// The byte shuffle that moves the top byte of each 64-bit lane to byte `to`
// of the lane and clears the others.
constexpr std::array<int8_t, 32> top_byte_shuffle(int to) {
    std::array<int8_t, 32> control{};
    for (int i = 0; i < 32; ++i) control[i] = static_cast<int8_t>(i % 8 == to ? i / 8 % 2 * 8 + 7 : -1);
    return control;
}

alignas(32) constexpr std::array<std::array<int8_t, 32>, 3> to_channel = {
    top_byte_shuffle(0), top_byte_shuffle(1), top_byte_shuffle(2)};

// A row's lookups between the passes, channel by channel.
struct OklchRowLookups {
    alignas(32) std::array<std::array<uint64_t, plane_size>, 3> bits;
    alignas(32) std::array<std::array<uint64_t, plane_size>, 3> index;
};

// Written out for each channel rather than in a loop, which the compiler
// keeps, storing the channels to memory and loading them again.
ZED_AVX2 inline void store_lookup(__m256d channel, __m256i offset, OklchRowLookups& row, int ch, int c) {
    const OctaveLookup lookup = octave_lookup_avx2(channel, offset);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(&row.bits[ch][c]), lookup.bits);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(&row.index[ch][c]), lookup.index);
}

// Pixels of a row taken this many groups of four at a time, each step of the
// arithmetic done for every group before the next: the groups' chains of
// dependent operations interleave, where the processor would otherwise
// wait on one group's chain.
inline constexpr int oklch_groups = 5;
static_assert(plane_size % (4 * oklch_groups) == 0);

// Without dimming every pixel reads the plain half, and the range test is left out.
template <bool dim>
ZED_AVX2 void oklch_row_avx2(double lightness, double cos_h, double sin_h, const std::array<double, plane_size>& chromas,
                             const OklchByteTables& tables, OklchRowLookups& row, uint8_t* out) {
    constexpr int n = oklch_groups;
    const __m256d l = k(lightness), cosine = k(cos_h), sine = k(sin_h);
    const __m256d low_edge = k(-0.002), high_edge = k(1.002);
    const __m256i dimmed_half = _mm256_set1_epi64x(OklchByteTables::stride);
    for (int c0 = 0; c0 < plane_size; c0 += 4 * n) {
        __m256d a[n], b[n], l3[n], m3[n], s3[n], red[n], green[n], blue[n];
#pragma GCC unroll 8
        for (int g = 0; g < n; ++g) {
            const __m256d chroma = _mm256_loadu_pd(chromas.data() + c0 + 4 * g);
            a[g] = _mm256_mul_pd(chroma, cosine);
            b[g] = _mm256_mul_pd(chroma, sine);
        }
#pragma GCC unroll 8
        for (int g = 0; g < n; ++g) {
            // The lightness column of the matrix is 1: l joins unmultiplied.
            const __m256d l1 = root_row(oklab_lms_roots_from_oklab[0], l, a[g], b[g]);
            const __m256d m1 = root_row(oklab_lms_roots_from_oklab[1], l, a[g], b[g]);
            const __m256d s1 = root_row(oklab_lms_roots_from_oklab[2], l, a[g], b[g]);
            l3[g] = _mm256_mul_pd(_mm256_mul_pd(l1, l1), l1);
            m3[g] = _mm256_mul_pd(_mm256_mul_pd(m1, m1), m1);
            s3[g] = _mm256_mul_pd(_mm256_mul_pd(s1, s1), s1);
        }
#pragma GCC unroll 8
        for (int g = 0; g < n; ++g) {
            red[g] = matrix_row_avx2(linear_srgb_from_oklab_lms[0], l3[g], m3[g], s3[g]);
            green[g] = matrix_row_avx2(linear_srgb_from_oklab_lms[1], l3[g], m3[g], s3[g]);
            blue[g] = matrix_row_avx2(linear_srgb_from_oklab_lms[2], l3[g], m3[g], s3[g]);
        }
#pragma GCC unroll 8
        for (int g = 0; g < n; ++g) {
            __m256i offset = _mm256_setzero_si256();
            if constexpr (dim) {
                const __m256d lowest = _mm256_min_pd(_mm256_min_pd(red[g], green[g]), blue[g]);
                const __m256d highest = _mm256_max_pd(_mm256_max_pd(red[g], green[g]), blue[g]);
                const __m256d in_range = _mm256_and_pd(_mm256_cmp_pd(lowest, low_edge, _CMP_GE_OQ),
                                                       _mm256_cmp_pd(highest, high_edge, _CMP_LE_OQ));
                // Out-of-range pixels read the dimmed half.
                offset = _mm256_andnot_si256(_mm256_castpd_si256(in_range), dimmed_half);
            }
            const int c = c0 + 4 * g;
            store_lookup(red[g], offset, row, 0, c);
            store_lookup(green[g], offset, row, 1, c);
            store_lookup(blue[g], offset, row, 2, c);
        }
    }
    // Each channel's byte, the top byte of its lane, moved to its place in the
    // low doubleword; then the four low doublewords in order.
    const __m256i to_red = load(to_channel[0].data()), to_green = load(to_channel[1].data()),
                  to_blue = load(to_channel[2].data());
    const __m256i opaque = _mm256_set1_epi64x(0xFF000000);
    const __m256i pack = _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6);
    const uint64_t* entries = tables.entries.data();
    for (int c = 0; c < plane_size; c += 4, out += 16) {
        const __m256i red = octave_sums_avx2(entries, &row.index[0][c], load(&row.bits[0][c]));
        const __m256i green = octave_sums_avx2(entries, &row.index[1][c], load(&row.bits[1][c]));
        const __m256i blue = octave_sums_avx2(entries, &row.index[2][c], load(&row.bits[2][c]));
        const __m256i rgba = _mm256_or_si256(
            _mm256_or_si256(_mm256_shuffle_epi8(red, to_red), _mm256_shuffle_epi8(green, to_green)),
            _mm256_or_si256(_mm256_shuffle_epi8(blue, to_blue), opaque));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                         _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(rgba, pack)));
    }
}

}  // namespace

bool oklch_avx2_usable() { return __builtin_cpu_supports("avx2") && oklch_byte_tables().exact; }

void oklch_plane_avx2(double lightness, bool dim, const OklchGeometry& geometry, uint8_t* out) {
    const OklchByteTables& tables = oklch_byte_tables();
    OklchRowLookups lookups;
    for (int r = 0; r < plane_size; ++r) {
        uint8_t* p = out + static_cast<size_t>(r) * plane_size * 4;
        const double cos_h = geometry.cosines[r], sin_h = geometry.sines[r];
        if (dim)
            oklch_row_avx2<true>(lightness, cos_h, sin_h, geometry.chromas, tables, lookups, p);
        else
            oklch_row_avx2<false>(lightness, cos_h, sin_h, geometry.chromas, tables, lookups, p);
    }
}

#endif
