#include "shell/gfx.h"

namespace shell {

// Rounds v * 255 half away from zero, as std::lround does, without the
// library call: every frame converts a few hundred colors. For 0 < x < 255
// the truncation is the floor and x minus it is exact in float.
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

}  // namespace shell
