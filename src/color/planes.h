// Pixels of the fixed gradient textures, the color area's planes and the
// chromaticity chart, written as RGBA8 rows (top row first) into a caller's
// buffer. A buffer smaller than the picture is left untouched.
#pragma once

#include <cstdint>
#include <span>

// The strips' ramps are 1 x 256; the area's ramps 260 x 1 and 1 x 260.
inline constexpr int strip_ramp_length = 256;
inline constexpr int area_ramp_length = 260;
inline constexpr int plane_size = 260;
inline constexpr int chart_texture_width = 512;
inline constexpr int chart_texture_height = 581;

// The planes of the plane formats; the number is the color area's plane kind.
enum class PlaneKind : uint8_t {
    CMYK = 0,
    HWB = 1,
    OKLCH = 2,
    YUV = 3,
    YPBPR = 4,
    MUNSELL = 5,
};

// 1 x 256: hue from 360 degrees at the top down to 0, saturation 0.8.
void fill_hue_ramp(std::span<uint8_t> out);
// 1 x 256: white at the top to black.
void fill_gray_ramp(std::span<uint8_t> out);
// 1 x 256: opaque white at the top to transparent.
void fill_alpha_ramp(std::span<uint8_t> out);
// 260 x 1: white, opaque at the left to transparent.
void fill_white_ramp(std::span<uint8_t> out);
// 1 x 260: black, transparent at the top to opaque.
void fill_black_ramp(std::span<uint8_t> out);

// 260 x 260: HSL saturation 0 to 1 left to right, lightness 1 to 0 downwards.
void fill_hsl_plane(float hue, std::span<uint8_t> out);
// 260 x 260: black to white left to right.
void fill_gray_plane(std::span<uint8_t> out);

// 260 x 260 plane of one kind with its held parameters (the color area's p1
// and p2). Planes reaching outside sRGB dim their out-of-range pixels when
// `dim` is on; the Munsell ring is transparent outside the ring.
void fill_format_plane(PlaneKind kind, float p1, float p2, bool dim, std::span<uint8_t> out);
// The OKLCH plane by the code that processors without AVX2 run, so that it
// can be checked on those with it too.
void fill_oklch_plane_without_avx2(float p1, bool dim, std::span<uint8_t> out);

// 512 x 581: the chart colors over x 0.0039..0.7347 and y 0.8338..0.0048,
// transparent outside the spectral locus; the pixels just outside its edge
// take the color of a point 2 % towards white, which closes the gap there.
void fill_chart_texture(std::span<uint8_t> out);
