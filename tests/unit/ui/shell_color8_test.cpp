#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "shell/gfx.h"

namespace {

// The rule: clamp to 0..1, times 255, rounded half away from zero.
uint8_t reference_byte(float v) {
    if (!(v > 0.0f)) return 0;
    if (v >= 1.0f) return 255;
    return static_cast<uint8_t>(std::lround(v * 255.0f));
}

TEST(Color8, ChannelsRoundHalfAwayFromZeroLikeTheLibrary) {
    std::vector<float> values = {0.0f, -0.0f, -0.5f, 1.0f, 1.5f, 1e-30f,
                                 std::numeric_limits<float>::denorm_min(),
                                 std::numeric_limits<float>::quiet_NaN(),
                                 std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity()};
    // Each byte's value and each tie between two bytes, with the floats
    // next to them: where a rounding shortcut goes wrong.
    for (int k = 0; k <= 255; ++k) {
        for (const float centre : {k / 255.0f, (k + 0.5f) / 255.0f}) {
            float below = centre, above = centre;
            for (int step = 0; step < 4; ++step) {
                values.push_back(below);
                values.push_back(above);
                below = std::nextafter(below, 0.0f);
                above = std::nextafter(above, 2.0f);
            }
        }
    }
    // And a spread over all of 0..1.
    for (uint32_t bits = 0; bits < 0x3F800000u; bits += 4093) {
        float v;
        std::memcpy(&v, &bits, sizeof v);
        values.push_back(v);
    }
    for (const float v : values) {
        const uint8_t want = reference_byte(v);
        const shell::Color8 c = shell::to_color8(v, v, v, v);
        ASSERT_EQ(c.r, want) << v;
        ASSERT_EQ(c.a, want) << v;
    }
    const shell::Color8 mixed = shell::to_color8(0.2f, 0.5f, 1.0f, 0.0f);
    EXPECT_EQ(mixed.r, 51);
    EXPECT_EQ(mixed.g, 128);
    EXPECT_EQ(mixed.b, 255);
    EXPECT_EQ(mixed.a, 0);
}

}  // namespace
