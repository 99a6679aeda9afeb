// The rasteriser's fast paths. Each gives exactly the bytes of the scalar
// reference in raster.cpp that its comment names; raster_sse2.cpp implements
// them where the compiler targets SSE2, and elsewhere raster.cpp runs the
// references themselves.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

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

// A fragment color with its channels in the order of the pixels it goes to.
inline FragmentColor in_order(FragmentColor c, PixelOrder order) {
    return order == PixelOrder::bgra ? FragmentColor{c.b, c.g, c.r, c.a} : c;
}

#if defined(__SSE2__)
namespace sse2 {

// sample_reference.
FragmentColor sample(const TextureSampler& texture, float u, float v);
// sample_reference at (u[i], v).
void sample_row(const TextureSampler& texture, const float* u, float v, int count,
                FragmentColor* out);
// blend_reference on each pixel, of the color in the pixels' order.
void blend_run(uint8_t* pixels, int count, FragmentColor color, bool alpha_blend,
               PixelOrder order);
void blend_row(uint8_t* pixels, const FragmentColor* colors, int count, bool alpha_blend,
               PixelOrder order);
// The default material's per-pixel path over a span.
void default_row(const Row& row);

}  // namespace sse2
#endif

// What the horizontal taps of a run's pixels depend on besides the texel
// row: two runs with the same inputs give every pixel the same taps.
struct TapInputs {
    int width = 0;
    int first = 0;
    float u = 0, du = 0, inset = 0, squeeze = 0;
    bool shape = false;
};

// Texel rows filtered along x for the pixels of a run (bilinear filtering's
// first step), kept from one span of a draw to the next: the rows of a
// triangle whose pixels get the same texture x (a span that starts at the
// same pixel with the same u) read them again instead of filtering.
struct FilteredRow {
    const void* texels = nullptr;  // the texel row
    TapInputs taps;
    int groups = 0;             // groups of eight pixels from `taps.first` held
    bool opaque = true;         // every texel its lanes come from has alpha 255
    std::vector<float> lanes;   // per group: r, g, b, a of its eight pixels
};

// A texel row's channels as floats, for filtering along x without
// unpacking texels: entry f + 1, for each floor f (-1 .. width) a clamped
// texel coordinate can have, holds each channel of texel clamp(f), so the
// lookup's two texels are entries f + 1 and f + 2.
struct TexelTable {
    const void* texels = nullptr;  // the texel row
    int width = 0;
    int stride = 0;                // floats per channel, with room for a 16-entry window
    int from = 0, to = 0;          // the entries filled in
    bool opaque = true;            // every texel filled in has alpha 255
    std::vector<float> values;     // r, g, b, a, then each one's difference to the next entry
};

struct FilterCache {
    FilteredRow rows[2];
    int next = 0;  // the row to replace
    TexelTable tables[2];
    int next_table = 0;
    // The last run's inputs: a run with the same ones comes from a triangle
    // whose spans start alike, where keeping filtered rows pays.
    TapInputs last;
    const void* last_row = nullptr;  // and its first texel row
};

// A run of a textured row: pixel i in [first, end) gets the texture at
// (x(u + du * i), ty), times its color, blended over the framebuffer. For a
// shape row's interior (shape_shader.cpp's fill_run is the reference) x(u)
// is clamp((u - inset) / squeeze, 0.002, 0.998) and the alpha is multiplied
// by the run's coverage; for the default material (sse2::default_row) x(u)
// is u. The texture is not the layer's 1 x 1 one.
struct TextureRun {
    uint8_t* pixels = nullptr;  // pixel i at pixels + 4 i
    int first = 0, end = 0;
    float u = 0, du = 0;
    float ty = 0;
    FragmentColor color, dcolor;  // pixel i's: color + dcolor * i, or color when flat
    bool flat_color = true;
    const TextureSampler* texture = nullptr;
    bool alpha_blend = true;
    PixelOrder order = PixelOrder::rgba;  // the framebuffer's
    bool shape = false;
    float inset = 0, squeeze = 1, coverage = 1;  // shape runs only
    // A shape's checkerboard: the color goes over board(cell_x(u), cell_y)
    // with cell_x(u) = floor(u * size_x / cell), in the integer range.
    bool checker = false;
    float size_x = 0, cell = 1, cell_y = 0;
    FilterCache* cache = nullptr;  // null: nothing is kept
};

#if defined(__GNUC__) && defined(__x86_64__)
#define ZED_RASTER_AVX2 1
namespace avx2 {

// Whether this processor runs AVX2.
bool usable();
// The run, eight pixels at a time.
void texture_run(const TextureRun& run);
// blend_reference of one translucent color (clamped alpha strictly between
// 0 and 1, blending on) over `count` pixels, eight at a time.
void blend_translucent_run(uint8_t* pixels, int count, FragmentColor color, PixelOrder order);

}  // namespace avx2
#endif

}  // namespace shell::soft
