#include <gtest/gtest.h>

#include "desktop/channel_mask.h"

namespace {

TEST(ChannelMask, ScalesBetweenBytesAndTheMaskedBits) {
    struct Case {
        uint64_t mask;
        uint64_t pixel;
        uint8_t byte;  // the channel read from pixel
    };
    const Case cases[] = {
        {0xFF0000, 0x123456, 0x12},  {0x0000FF, 0x123456, 0x56},
        {0xFF000000, 0xE6112233, 0xE6},
        {0xF800, 0xF800, 255},        {0xF800, 0x0800, 8},  // 5 bits: 1 of 31
        {0x07E0, 0x0400, 130},        {0x001F, 0x0000, 0},  // 6 bits: 32 of 63
        {0, 0xFFFFFF, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(desktop::channel_from_mask(c.pixel, c.mask), c.byte) << c.mask;
    EXPECT_EQ(desktop::channel_to_mask(255, 0xF800), 0xF800u);
    EXPECT_EQ(desktop::channel_to_mask(128, 0xF800), 0x8000u);  // 16 of 31
    EXPECT_EQ(desktop::channel_to_mask(0xAB, 0xFF00), 0xAB00u);
    EXPECT_EQ(desktop::channel_to_mask(200, 0), 0u);
    // Full 8-bit channels round-trip every value; narrower ones come back
    // within half a step.
    for (int v = 0; v < 256; ++v) {
        const auto byte = static_cast<uint8_t>(v);
        EXPECT_EQ(desktop::channel_from_mask(desktop::channel_to_mask(byte, 0xFF00), 0xFF00), byte);
        EXPECT_NEAR(desktop::channel_from_mask(desktop::channel_to_mask(byte, 0xF800), 0xF800), v, 4);
    }
}

}  // namespace
