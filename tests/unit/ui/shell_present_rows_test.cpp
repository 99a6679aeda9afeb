#include "shell/present_rows.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace {

// The window surface formats the swizzle serves, against SDL's own
// conversion: widths around the four-pixel steps, rows with padding between
// them, translucent pixels (ARGB8888 keeps their alpha, RGB888 writes 0).
TEST(PresentRows, SwizzleWritesTheBytesOfSdlConvertPixels) {
    struct Case {
        int width, height, src_pitch, dst_pitch;
    };
    const Case cases[] = {{1, 1, 4, 4}, {3, 2, 16, 12}, {4, 3, 16, 20}, {5, 2, 24, 28}, {17, 4, 68, 80}};
    for (const uint32_t format : {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888}) {
        for (const Case& c : cases) {
            std::vector<uint8_t> src(static_cast<size_t>(c.src_pitch) * c.height);
            uint32_t state = 7;
            for (uint8_t& byte : src) {
                state = state * 1664525u + 1013904223u;
                byte = static_cast<uint8_t>(state >> 24);
            }
            std::vector<uint8_t> ours(static_cast<size_t>(c.dst_pitch) * c.height, 0xab);
            std::vector<uint8_t> sdl = ours;
            shell::rgba_rows_to_bgra_words(src.data(), c.src_pitch, ours.data(), c.dst_pitch, c.width,
                                           c.height, format == SDL_PIXELFORMAT_ARGB8888);
            ASSERT_EQ(SDL_ConvertPixels(c.width, c.height, SDL_PIXELFORMAT_RGBA32, src.data(),
                                        c.src_pitch, format, sdl.data(), c.dst_pitch),
                      0);
            EXPECT_EQ(ours, sdl) << SDL_GetPixelFormatName(format) << " " << c.width << "x"
                                 << c.height;
        }
    }
}

}  // namespace
