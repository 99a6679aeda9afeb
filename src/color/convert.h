// Conversions between sRGB and the other color spaces. Pure functions.
//
// sRGB channels are gamma-encoded 32-bit floats, nominally 0..1; hues are in
// degrees and hue inputs may be any value (they wrap). HSV, HSL, HWB, CMYK,
// YUV, YPbPr and the gray level are computed in 32-bit floats; XYZ, xy, xyY,
// Lab and OKLab/OKLCH in 64-bit floats from the widened 32-bit inputs, and
// their sRGB results are rounded to 32-bit. Inverse conversions do not clamp
// unless stated; callers clamp or test the range.
#pragma once

#include <cstdint>

struct Rgb {
    float r, g, b;
};

struct Rgba {
    float r, g, b, a;
};

struct Rgb8 {
    uint8_t r, g, b;
};

struct Rgba8 {
    uint8_t r, g, b, a;
};

// Linear-light sRGB, only inside the 64-bit conversions.
struct LinearRgb {
    double r, g, b;
};

struct Hsv {
    float h, s, v;
};

struct Hsl {
    float h, s, l;
};

struct Hwb {
    float h, w, b;
};

struct Cmyk {
    float c, m, y, k;
};

struct Xyz {
    double x, y, z;
};

// CIE 1931 chromaticity as the color record stores it (rounded to 32-bit).
struct Xy {
    float x, y;
};

struct Lab {
    double l, a, b;
};

struct Oklch {
    double l, c, h;
};

struct Yuv {
    float y, u, v;
};

struct Ypbpr {
    float y, pb, pr;
};

// Fixed spans of the channel sliders and planes: OKLCH chroma 0..0.37, and
// YUV U within +-0.436 and V within +-0.615 (the extremes of sRGB colors).
inline constexpr float oklch_chroma_span = 0.37f;
inline constexpr float yuv_u_max = 0.436f;
inline constexpr float yuv_v_max = 0.615f;

// The 8-bit rule: clamp to 0..1, times 255, round half away from zero.
// NaN gives 0.
uint8_t to_byte(float x);

// The sRGB transfer curve (64-bit). srgb_encode clamps its input to 0..1.
double srgb_decode(double c);
double srgb_encode(double linear);

// Hue in degrees of an sRGB color with the given largest and smallest channel;
// 0 without chroma. Ties between maximal channels go red, then green, then blue.
float rgb_hue(float r, float g, float b, float max, float min);

// The hue-dependent part of the HSV, HSL and HWB inverses, computed once by
// pictures that hold the hue: the sector 0..5 and the factor that turns the
// chroma into the middle channel.
struct HueSector {
    int sector;
    float middle_factor;
};

HueSector hue_sector(float hue);
// The channels of a hue sector for a chroma, with offset added to each.
Rgb sector_rgb(const HueSector& sector, float chroma, float offset);

Hsv rgb_to_hsv(float r, float g, float b);
Rgb hsv_to_rgb(float h, float s, float v);

Hsl rgb_to_hsl(float r, float g, float b);
Rgb hsl_to_rgb(float h, float s, float l);

Hwb rgb_to_hwb(float r, float g, float b);
Rgb hwb_to_rgb(float h, float w, float b);
// hwb_to_rgb with the hue's pure color, hsv_to_rgb(h, 1, 1), already known.
Rgb hwb_to_rgb_from_pure(const Rgb& pure, float w, float b);

Cmyk rgb_to_cmyk(float r, float g, float b);
Rgb cmyk_to_rgb(float c, float m, float y, float k);

// Linear-light channels through srgb_encode (clamped) and rounded to 32-bit.
Rgb linear_to_rgb(const LinearRgb& linear);

// XYZ for the D65 white point, Y of white 1. xyz_to_rgb clamps to 0..1.
Xyz rgb_to_xyz(float r, float g, float b);
Rgb xyz_to_rgb(double x, double y, double z);
Xy rgb_to_xy(float r, float g, float b);
Xyz xyy_to_xyz(double x, double y, double lum);

// CIE Lab, D65 white. lab_to_rgb clamps to 0..1.
Lab rgb_to_lab(float r, float g, float b);
Rgb lab_to_rgb(double l, double a, double b);

// OKLCH, hue in [0, 360]. oklch_to_linear is unclamped; oklch_to_rgb clamps.
Oklch rgb_to_oklch(float r, float g, float b);
LinearRgb oklch_to_linear(double l, double c, double h);
// Inline: the OKLCH plane runs it for every pixel.
inline LinearRgb oklab_to_linear(double l, double a, double b) {
    const double l1 = l + 0.3963377774 * a + 0.2158037573 * b;
    const double m1 = l - 0.1055613458 * a - 0.0638541728 * b;
    const double s1 = l - 0.0894841775 * a - 1.291485548 * b;
    const double l3 = l1 * l1 * l1;
    const double m3 = m1 * m1 * m1;
    const double s3 = s1 * s1 * s1;
    return {4.0767416621 * l3 - 3.3077115913 * m3 + 0.2309699292 * s3,
            -1.2684380046 * l3 + 2.6097574011 * m3 - 0.3413193965 * s3,
            -0.0041960863 * l3 - 0.7034186147 * m3 + 1.707614701 * s3};
}
Rgb oklch_to_rgb(double l, double c, double h);

// YUV with the analog BT.601 scale factors and YPbPr (BT.601), both on the
// gamma-encoded channels.
Yuv rgb_to_yuv(float r, float g, float b);
Rgb yuv_to_rgb(float y, float u, float v);
Ypbpr rgb_to_ypbpr(float r, float g, float b);
Rgb ypbpr_to_rgb(float y, float pb, float pr);

// Gray level 0..255 from the Rec. 709 luma of the gamma-encoded channels.
uint8_t gray_level(float r, float g, float b);

// The 8-bit color of a hue at the given HSV saturation and value 1.
Rgb8 hue_color8(float hue, float saturation);

// Each channel through to_byte.
Rgb8 to_rgb8(const Rgb& color);
