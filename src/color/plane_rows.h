// The row forms of the plane fillers: each a scalar reference with, where
// the processor has them, SIMD forms beside it that give the same bytes
// (plane_rows_sse2.cpp, oklch_plane_avx2.cpp).
#pragma once

#include <array>
#include <cstdint>

#include "color/planes.h"

// One row of opaque pixels from three channel arrays, each through
// fast_to_byte.
void put_opaque_row(const float* red, const float* green, const float* blue, uint8_t* out);
// The same from unclamped channels by range_color8's rule: each channel
// clamped to 0..1 and, when `dim` is on, the channels of a pixel outside the
// range (with its margin) through dim_channel8's float steps before the
// byte. For non-NaN channels.
void put_range_row(const float* red, const float* green, const float* blue, bool dim, uint8_t* out);

namespace scalar {
void put_opaque_row(const float* red, const float* green, const float* blue, uint8_t* out);
void put_range_row(const float* red, const float* green, const float* blue, bool dim, uint8_t* out);
}  // namespace scalar

#if defined(__SSE2__)
namespace sse2 {
void put_opaque_row(const float* red, const float* green, const float* blue, uint8_t* out);
void put_range_row(const float* red, const float* green, const float* blue, bool dim, uint8_t* out);
}  // namespace sse2
#endif

// What the OKLCH plane keeps whatever the lightness: every column's chroma
// and, with the hue fixed along a row, every row's angle's cosine and sine.
struct OklchGeometry {
    std::array<double, plane_size> chromas;
    std::array<double, plane_size> cosines, sines;
};


#if defined(__GNUC__) && defined(__x86_64__)
#define ZED_OKLCH_AVX2 1
// Whether this processor has AVX2 and the octave tables give the chains'
// bytes exactly, so that oklch_plane_avx2 may run.
bool oklch_avx2_usable();
// The OKLCH plane at a finite lightness, by AVX2 rows.
void oklch_plane_avx2(double lightness, bool dim, const OklchGeometry& geometry, uint8_t* out);
#endif
