#include <cmath>

#include "shell/gfx.h"

namespace shell {

static uint8_t channel_byte(float v) {
    if (!(v > 0.0f)) return 0;  // also NaN
    if (v >= 1.0f) return 255;
    return static_cast<uint8_t>(std::lround(v * 255.0f));
}

Color8 to_color8(float r, float g, float b, float a) {
    return {channel_byte(r), channel_byte(g), channel_byte(b), channel_byte(a)};
}

}  // namespace shell
