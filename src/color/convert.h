// Conversions between sRGB and the other color spaces. Pure functions.
//
// sRGB channels are gamma-encoded 32-bit floats, nominally 0..1; hues are in
// degrees and hue inputs may be any value (they wrap). HSV, HSL, HWB, CMYK,
// YUV, YPbPr and the gray level are computed in 32-bit floats; XYZ, xy, xyY,
// Lab and OKLab/OKLCH in 64-bit floats from the widened 32-bit inputs, and
// their sRGB results are rounded to 32-bit. Inverse conversions do not clamp
// unless stated; callers clamp or test the range.
#pragma once

#include <array>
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

// The constants of the conversions, each named once and used by every path
// (the per-color conversions, the plane fillers and their SIMD rows).

// Rows of a 3 x 3 matrix applied to a column (x, y, z).
using Matrix3 = std::array<std::array<double, 3>, 3>;

// Linear sRGB to CIE XYZ for the D65 white, and its inverse.
inline constexpr Matrix3 xyz_from_linear_srgb = {{
    {0.4124564, 0.3575761, 0.1804375},
    {0.2126729, 0.7151522, 0.072175},
    {0.0193339, 0.119192, 0.9503041},
}};
inline constexpr Matrix3 linear_srgb_from_xyz = {{
    {3.2404542, -1.5371385, -0.4985314},
    {-0.969266, 1.8760108, 0.041556},
    {0.0556434, -0.2040259, 1.0572252},
}};

// OKLab: linear sRGB to the cone responses (LMS), their cube roots to L, a,
// b; and back, L, a, b to the cube roots, the cubes to linear sRGB.
inline constexpr Matrix3 oklab_lms_from_linear_srgb = {{
    {0.4122214708, 0.5363325363, 0.0514459929},
    {0.2119034982, 0.6806995451, 0.1073969566},
    {0.0883024619, 0.2817188376, 0.6299787005},
}};
inline constexpr Matrix3 oklab_from_lms_roots = {{
    {0.2104542553, 0.793617785, -0.0040720468},
    {1.9779984951, -2.428592205, 0.4505937099},
    {0.0259040371, 0.7827717662, -0.808675766},
}};
inline constexpr Matrix3 oklab_lms_roots_from_oklab = {{
    {1.0, 0.3963377774, 0.2158037573},
    {1.0, -0.1055613458, -0.0638541728},
    {1.0, -0.0894841775, -1.291485548},
}};
inline constexpr Matrix3 linear_srgb_from_oklab_lms = {{
    {4.0767416621, -3.3077115913, 0.2309699292},
    {-1.2684380046, 2.6097574011, -0.3413193965},
    {-0.0041960863, -0.7034186147, 1.707614701},
}};

// Row `row` of m applied to (x, y, z), left to right.
inline double matrix_row(const Matrix3& m, int row, double x, double y, double z) {
    return m[row][0] * x + m[row][1] * y + m[row][2] * z;
}

// Luma weights of the gamma-encoded channels.
struct LumaWeights {
    float r, g, b;
};
inline constexpr LumaWeights bt601_luma = {0.299f, 0.587f, 0.114f};
inline constexpr LumaWeights rec709_luma = {0.2126f, 0.7152f, 0.0722f};

inline float luma(const LumaWeights& w, float r, float g, float b) { return w.r * r + w.g * g + w.b * b; }

// YUV and YPbPr are two color differences from the BT.601 luma: U (Pb) of
// blue, V (Pr) of red. YUV scales them by the analog BT.601 factors, YPbPr
// divides them by its own.
inline constexpr float yuv_u_scale = 0.492f, yuv_v_scale = 0.877f;
inline constexpr float ypbpr_pb_divisor = 1.772f, ypbpr_pr_divisor = 1.402f;

// The inverse of a color-difference encoding:
// r = Y + r_v V, g = Y + g_u U + g_v V, b = Y + b_u U.
struct ColorDifferences {
    float r_v, g_u, g_v, b_u;
};
inline constexpr ColorDifferences yuv_differences = {1.14f, -0.394f, -0.581f, 2.032f};
inline constexpr ColorDifferences ypbpr_differences = {1.402f, -0.344136f, -0.714136f, 1.772f};

// The inverse of a color-difference encoding for one pixel.
inline float differences_red(const ColorDifferences& d, float y, float v) { return y + d.r_v * v; }
inline float differences_green(const ColorDifferences& d, float y, float u, float v) {
    return y + d.g_u * u + d.g_v * v;
}
inline float differences_blue(const ColorDifferences& d, float y, float u) { return y + d.b_u * u; }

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
    const Matrix3& roots = oklab_lms_roots_from_oklab;
    const double l1 = matrix_row(roots, 0, l, a, b);
    const double m1 = matrix_row(roots, 1, l, a, b);
    const double s1 = matrix_row(roots, 2, l, a, b);
    const double l3 = l1 * l1 * l1;
    const double m3 = m1 * m1 * m1;
    const double s3 = s1 * s1 * s1;
    const Matrix3& linear = linear_srgb_from_oklab_lms;
    return {matrix_row(linear, 0, l3, m3, s3), matrix_row(linear, 1, l3, m3, s3), matrix_row(linear, 2, l3, m3, s3)};
}
Rgb oklch_to_rgb(double l, double c, double h);

// YUV with the analog BT.601 scale factors and YPbPr (BT.601), both on the
// gamma-encoded channels.
Yuv rgb_to_yuv(float r, float g, float b);
Rgb yuv_to_rgb(float y, float u, float v);
Ypbpr rgb_to_ypbpr(float r, float g, float b);
Rgb ypbpr_to_rgb(float y, float pb, float pr);
Rgb differences_to_rgb(const ColorDifferences& d, float y, float u, float v);

// Gray level 0..255 from the Rec. 709 luma of the gamma-encoded channels.
uint8_t gray_level(float r, float g, float b);

// The 8-bit color of a hue at the given HSV saturation and value 1.
Rgb8 hue_color8(float hue, float saturation);

// Each channel through to_byte.
Rgb8 to_rgb8(const Rgb& color);
