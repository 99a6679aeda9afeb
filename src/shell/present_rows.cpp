/*
 * Converts rows of 4-byte pixels by swapping bytes 0 and 2 of each. The entry point turns its
 * alpha flag into a mask, and each row then runs through an SSE2 loop where available, with a
 * scalar loop for what is left.
 */
#include "shell/present_rows.h"

#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace shell {
namespace {

// Red and blue trade places, green stays; the top byte comes from the pixel
// (`from_pixel` 0xff000000) or stays as the surface has it (0).
uint32_t swapped(uint32_t rgba, uint32_t old, uint32_t from_pixel) {
    const uint32_t rb = rgba & 0x00ff00ffu;
    const uint32_t top = (rgba & from_pixel) | (old & ~from_pixel & 0xff000000u);
    // The 32-bit shifts push the unwanted half out: 0x80332211 gives rb 0x00330011, then
    // 0x00110000 | 0x00000033, so with alpha kept the result is 0x80112233.
    return (rgba & 0x0000ff00u) | top | (rb << 16) | (rb >> 16);
}

void row_to_words(const uint8_t* src, uint8_t* dst, int width, uint32_t from_pixel) {
    int x = 0;
#if defined(__SSE2__)
    const __m128i red_blue = _mm_set1_epi32(0x00ff00ff);
    const __m128i green = _mm_set1_epi32(0x0000ff00);
    const __m128i pixel_top = _mm_set1_epi32(static_cast<int>(from_pixel));
    const __m128i old_top = _mm_set1_epi32(static_cast<int>(~from_pixel & 0xff000000u));
    // Whole groups of four only, so no load or store passes the row's end: width 10 takes 0-7 here
    // and leaves 8 and 9.
    for (; x + 4 <= width; x += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x * 4));
        __m128i out = _mm_and_si128(v, _mm_or_si128(green, pixel_top));
        // The destination is read only when its top byte must survive; otherwise old_top is zero.
        if (from_pixel == 0) {
            const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + x * 4));
            out = _mm_or_si128(out, _mm_and_si128(old, old_top));
        }
        const __m128i rb = _mm_and_si128(v, red_blue);
        out = _mm_or_si128(out, _mm_or_si128(_mm_slli_epi32(rb, 16), _mm_srli_epi32(rb, 16)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x * 4), out);
    }
#endif
    for (; x < width; ++x) {
        uint32_t word, old;
        // memcpy because the byte pointers need not be aligned for uint32_t.
        std::memcpy(&word, src + x * 4, 4);
        std::memcpy(&old, dst + x * 4, 4);
        word = swapped(word, old, from_pixel);
        std::memcpy(dst + x * 4, &word, 4);
    }
}

}  // namespace

// The words are built little-endian, as every target of the program is.
void rgba_rows_to_bgra_words(const uint8_t* src, int src_pitch, uint8_t* dst, int dst_pitch,
                             int width, int height, bool keep_alpha) {
    const uint32_t from_pixel = keep_alpha ? 0xff000000u : 0;
    // Widened before multiplying, so a large y times the pitch does not overflow int.
    for (int y = 0; y < height; ++y)
        row_to_words(src + static_cast<std::ptrdiff_t>(y) * src_pitch, dst + static_cast<std::ptrdiff_t>(y) * dst_pitch,
                     width, from_pixel);
}

}  // namespace shell
