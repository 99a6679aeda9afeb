#include "shell/gfx.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace shell {

// v * 255 rounded half away from zero, as std::lround does, without the
// library call: every frame converts a few hundred colors. For 0 <= x <= 255
// the truncation is the floor and x minus it is exact in float.
#if defined(__SSE2__)
Color8 to_color8(float r, float g, float b, float a) {
    // max and min return their second operand for NaN: NaN and v <= 0 give
    // 0, v >= 1 gives 255.
    __m128 x = _mm_mul_ps(_mm_setr_ps(r, g, b, a), _mm_set1_ps(255.0f));
    x = _mm_min_ps(_mm_max_ps(x, _mm_setzero_ps()), _mm_set1_ps(255.0f));
    const __m128i whole = _mm_cvttps_epi32(x);
    const __m128 fraction = _mm_sub_ps(x, _mm_cvtepi32_ps(whole));
    // The comparison's all-ones lanes are -1: subtracting adds one.
    const __m128i up = _mm_castps_si128(_mm_cmpge_ps(fraction, _mm_set1_ps(0.5f)));
    const __m128i bytes16 = _mm_packs_epi32(_mm_sub_epi32(whole, up), _mm_setzero_si128());
    const uint32_t packed = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(bytes16, bytes16)));
    return {static_cast<uint8_t>(packed), static_cast<uint8_t>(packed >> 8),
            static_cast<uint8_t>(packed >> 16), static_cast<uint8_t>(packed >> 24)};
}
#else
static uint8_t channel_byte(float v) {
    if (!(v > 0.0f)) return 0;  // also NaN
    if (v >= 1.0f) return 255;
    const float x = v * 255.0f;
    const int whole = static_cast<int>(x);
    return static_cast<uint8_t>(whole + (x - static_cast<float>(whole) >= 0.5f ? 1 : 0));
}

Color8 to_color8(float r, float g, float b, float a) {
    return {channel_byte(r), channel_byte(g), channel_byte(b), channel_byte(a)};
}
#endif

}  // namespace shell
