// std::round for floats (halves away from zero) without the library call:
// a frame snaps a hundred or so positions and text sizes to whole pixels.
#pragma once

#include <cmath>
#include <cstdint>

inline float round_nearest(float v) {
    // From 2^23 on every float is whole; infinities and NaN stand as well.
    if (!(std::fabs(v) < 8388608.0f)) return v;
    const float whole = static_cast<float>(static_cast<int32_t>(v));  // towards zero
    const float rest = v - whole;  // exact
    float r = whole;
    if (rest >= 0.5f) r += 1.0f;
    else if (rest <= -0.5f) r -= 1.0f;
    return std::copysign(r, v);  // -0.3 rounds to -0, as std::round does
}
