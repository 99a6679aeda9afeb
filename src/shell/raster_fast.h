// The rasteriser's fast paths. Each gives exactly the bytes of the scalar
// reference in raster.cpp that its comment names; raster_sse2.cpp implements
// them where the compiler targets SSE2, and elsewhere raster.cpp runs the
// references themselves.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "shell/raster.h"

namespace shell::soft {

inline constexpr float inv_255 = 1.0f / 255.0f;

// std::floor for -2^31 < x < 2^31, signed zero included, without the library
// call.
inline float floor_small(float x) {
    const int i = static_cast<int>(x);
    const float t = static_cast<float>(i) > x ? static_cast<float>(i - 1) : static_cast<float>(i);
    return std::copysign(t, x);
}

// Texel centres sit at (i + 0.5) / size. The limits also turn NaN into a
// finite coordinate before the conversion to int.
inline float texel_coordinate(float t, int size) {
    const float high = static_cast<float>(size);
    t = t * high - 0.5f;
    t = t > -1.0f ? t : -1.0f;
    return t < high ? t : high;
}

// One axis of a bilinear lookup: the two texels and the weight of the second.
struct Taps {
    int first, second;
    float weight;
};

inline Taps taps(float t, int size) {
    const float c = texel_coordinate(t, size);
    const float f = floor_small(c);
    const int i = static_cast<int>(f);
    return {std::clamp(i, 0, size - 1), std::clamp(i + 1, 0, size - 1), c - f};
}

#if defined(__SSE2__)
namespace sse2 {

// sample_reference.
FragmentColor sample(const TextureSampler& texture, float u, float v);
// sample_reference at (u[i], v).
void sample_row(const TextureSampler& texture, const float* u, float v, int count,
                FragmentColor* out);
// blend_reference on each pixel.
void blend_run(uint8_t* pixels, int count, FragmentColor color, bool alpha_blend);
void blend_row(uint8_t* pixels, const FragmentColor* colors, int count, bool alpha_blend);
// The default material's per-pixel path over a span.
void default_row(const Row& row);

}  // namespace sse2
#endif

}  // namespace shell::soft
