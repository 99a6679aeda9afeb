/*
 * Converts sRGB to and from the other color spaces through a few shared steps. HSV, HSL and HWB
 * take their hue from rgb_hue, and their inverses rebuild the channels from a hue sector. XYZ, Lab
 * and OKLCH decode to linear light first and return through linear_to_rgb, which clamps, so colors
 * outside sRGB are cut there. YUV and YPbPr stay on the encoded channels and share one inverse. No
 * state is kept between calls.
 */
#include "color/convert.h"

#include <algorithm>
#include <cmath>

namespace {

// Below this a channel difference counts as none (the float nearest 1e-6).
constexpr float epsilon = 0.000001f;

// The remainder of a truncating division, moved into [0, divisor).
float wrap(float x, float divisor) {
    float r = std::fmod(x, divisor);
    // fmod keeps the sign of x: -0.5 with divisor 6 stays -0.5 and becomes 5.5 here. NaN fails
    // both tests and is returned as NaN.
    if (r < 0.0f) r += divisor;
    // A tiny negative remainder plus the divisor rounds to the divisor itself.
    if (r >= divisor) r = 0.0f;
    return r;
}

float max3(float a, float b, float c) { return std::max(a, std::max(b, c)); }
float min3(float a, float b, float c) { return std::min(a, std::min(b, c)); }

// The D65 white of Lab, and the junction of its cube-root curve.
constexpr double white_x = 0.95047;
constexpr double white_z = 1.08883;
constexpr double lab_epsilon = 0.008856452;
constexpr double lab_slope = 7.787;
constexpr double lab_offset = 0.13793103448275862;  // 16 / 116

// The branches meet at lab_epsilon, where both give about 0.2069, so the curve has no visible
// step.
double lab_f(double t) { return t > lab_epsilon ? std::cbrt(t) : lab_slope * t + lab_offset; }

double lab_f_inverse(double f) {
    const double cube = f * f * f;
    // The linear segment inverts the forward one, f = 7.787 t + 16/116.
    return cube > lab_epsilon ? cube : (f - 16.0 / 116.0) / lab_slope;
}

}  // namespace

uint8_t to_byte(float x) {
    // The negated test also catches NaN, whose conversion to an integer would be undefined.
    if (!(x > 0.0f)) return 0;
    if (x > 1.0f) x = 1.0f;
    const float scaled = std::round(x * 255.0f);
    return static_cast<uint8_t>(std::clamp(scaled, 0.0f, 255.0f));
}

double srgb_decode(double c) {
    // Negative input takes the linear branch, so pow never gets a negative base.
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double srgb_encode(double linear) {
    // This clamp is what bounds xyz_to_rgb, lab_to_rgb and oklch_to_rgb to 0..1.
    const double c = std::clamp(linear, 0.0, 1.0);
    return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 0.4166666666666667) - 0.055;
}

HueSector hue_sector(float hue) {
    const float h = wrap(hue / 60.0f, 6.0f);
    // A NaN hue counts as sector 0.
    const int sector = h >= 0.0f ? std::min(static_cast<int>(h), 5) : 0;
    // The factor rises from 0 to 1 and falls back over each pair of sectors. Hue 90 gives h 1.5,
    // sector 1 and factor 0.5.
    return {sector, 1.0f - std::fabs(wrap(h, 2.0f) - 1.0f)};
}

Rgb sector_rgb(const HueSector& sector, float chroma, float offset) {
    const float c = chroma + offset;
    const float x = chroma * sector.middle_factor + offset;
    const float m = offset;
    switch (sector.sector) {
        case 0: return {c, x, m};
        case 1: return {x, c, m};
        case 2: return {m, c, x};
        case 3: return {m, x, c};
        case 4: return {x, m, c};
        default: return {c, m, x};
    }
}

float rgb_hue(float r, float g, float b, float max, float min) {
    const float d = max - min;
    if (d <= epsilon) return 0.0f;
    // On the magenta side of red the quotient is negative and wraps: 1, 0, 0.5 gives -0.5, then
    // 5.5, hence 330 degrees.
    if (std::fabs(max - r) <= epsilon) return 60.0f * wrap((g - b) / d, 6.0f);
    if (std::fabs(max - g) <= epsilon) return 60.0f * ((b - r) / d + 2.0f);
    return 60.0f * ((r - g) / d + 4.0f);
}

Hsv rgb_to_hsv(float r, float g, float b) {
    const float mx = max3(r, g, b);
    const float mn = min3(r, g, b);
    const float s = mx > epsilon ? (mx - mn) / mx : 0.0f;
    return {rgb_hue(r, g, b, mx, mn), s, mx};
}

Rgb hsv_to_rgb(float h, float s, float v) {
    const float c = s * v;
    // The offset v - c is the smallest channel. Hue 90, s 0.5, v 0.8 gives c 0.4 and offset 0.4,
    // so the result is 0.6, 0.8, 0.4.
    return sector_rgb(hue_sector(h), c, v - c);
}

Hsl rgb_to_hsl(float r, float g, float b) {
    const float mx = max3(r, g, b);
    const float mn = min3(r, g, b);
    const float d = mx - mn;
    const float l = (mx + mn) * 0.5f;
    // The divisor goes to 0 at black and white, so it is held at epsilon or more, and rounding
    // above 1 is cut off.
    const float s = d <= epsilon ? 0.0f
                                 : std::min(d / std::max(1.0f - std::fabs(2.0f * l - 1.0f), epsilon), 1.0f);
    return {rgb_hue(r, g, b, mx, mn), s, l};
}

Rgb hsl_to_rgb(float h, float s, float l) {
    const float c = (1.0f - std::fabs(2.0f * l - 1.0f)) * s;
    return sector_rgb(hue_sector(h), c, l - 0.5f * c);
}

Hwb rgb_to_hwb(float r, float g, float b) {
    const float mx = max3(r, g, b);
    const float mn = min3(r, g, b);
    return {rgb_hue(r, g, b, mx, mn), mn, 1.0f - mx};
}

Rgb hwb_to_rgb(float h, float w, float b) {
    // No room is left for the pure hue, so the two shares are scaled to sum to 1: w 0.6 and b 0.6
    // give gray 0.5. The test also spares the hue work.
    if (w + b >= 1.0f) {
        const float gray = w / (w + b);
        return {gray, gray, gray};
    }
    return hwb_to_rgb_from_pure(hsv_to_rgb(h, 1.0f, 1.0f), w, b);
}

Rgb hwb_to_rgb_from_pure(const Rgb& pure, float w, float b) {
    // Repeated because callers holding a pure color enter here directly; past a sum of 1 the span
    // would be negative.
    if (w + b >= 1.0f) {
        const float gray = w / (w + b);
        return {gray, gray, gray};
    }
    const float span = 1.0f - w - b;
    // A pure channel of 0 lands on w and one of 1 on 1 - b.
    return {pure.r * span + w, pure.g * span + w, pure.b * span + w};
}

Cmyk rgb_to_cmyk(float r, float g, float b) {
    const float k = 1.0f - max3(r, g, b);
    // Black would divide by zero below, so it gets no ink but k.
    if (k >= 1.0f) return {0.0f, 0.0f, 0.0f, 1.0f};
    const float rest = 1.0f - k;
    // For 0.2, 0.4, 0.8, k is 0.2 and rest 0.8, giving c 0.75, m 0.5 and y 0.
    return {(1.0f - r - k) / rest, (1.0f - g - k) / rest, (1.0f - b - k) / rest, k};
}

Rgb cmyk_to_rgb(float c, float m, float y, float k) {
    return {(1.0f - c) * (1.0f - k), (1.0f - m) * (1.0f - k), (1.0f - y) * (1.0f - k)};
}

Rgb linear_to_rgb(const LinearRgb& linear) {
    return {static_cast<float>(srgb_encode(linear.r)), static_cast<float>(srgb_encode(linear.g)),
            static_cast<float>(srgb_encode(linear.b))};
}

Xyz rgb_to_xyz(float r, float g, float b) {
    const double rl = srgb_decode(r);
    const double gl = srgb_decode(g);
    const double bl = srgb_decode(b);
    const Matrix3& m = xyz_from_linear_srgb;
    return {matrix_row(m, 0, rl, gl, bl), matrix_row(m, 1, rl, gl, bl), matrix_row(m, 2, rl, gl, bl)};
}

Rgb xyz_to_rgb(double x, double y, double z) {
    const Matrix3& m = linear_srgb_from_xyz;
    return linear_to_rgb({matrix_row(m, 0, x, y, z), matrix_row(m, 1, x, y, z), matrix_row(m, 2, x, y, z)});
}

Xy rgb_to_xy(float r, float g, float b) {
    const Xyz xyz = rgb_to_xyz(r, g, b);
    // Black sums to 0; the floor makes its xy 0, 0 instead of NaN.
    const double sum = std::max(xyz.x + xyz.y + xyz.z, 0.000000001);
    return {static_cast<float>(xyz.x / sum), static_cast<float>(xyz.y / sum)};
}

Xyz xyy_to_xyz(double x, double y, double lum) {
    // y must not be 0, since both X and Z divide by it.
    return {x / y * lum, lum, (1.0 - x - y) / y * lum};
}

Lab rgb_to_lab(float r, float g, float b) {
    const Xyz xyz = rgb_to_xyz(r, g, b);
    const double fx = lab_f(xyz.x / white_x);
    const double fy = lab_f(xyz.y);
    const double fz = lab_f(xyz.z / white_z);
    return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

Rgb lab_to_rgb(double l, double a, double b) {
    const double fy = (l + 16.0) / 116.0;
    const double fx = a / 500.0 + fy;
    const double fz = fy - b / 200.0;
    // Below L of about 8 the luminance is linear in L: L 4 gives 4 / 903.3, about 0.0044.
    const double yr = l > 7.9996 ? fy * fy * fy : l / 903.3;
    return xyz_to_rgb(white_x * lab_f_inverse(fx), yr, white_z * lab_f_inverse(fz));
}

Oklch rgb_to_oklch(float r, float g, float b) {
    const double rl = srgb_decode(r);
    const double gl = srgb_decode(g);
    const double bl = srgb_decode(b);
    const Matrix3& lms = oklab_lms_from_linear_srgb;
    const double l = std::cbrt(matrix_row(lms, 0, rl, gl, bl));
    const double m = std::cbrt(matrix_row(lms, 1, rl, gl, bl));
    const double s = std::cbrt(matrix_row(lms, 2, rl, gl, bl));
    const Matrix3& lab = oklab_from_lms_roots;
    const double ok_l = matrix_row(lab, 0, l, m, s);
    const double ok_a = matrix_row(lab, 1, l, m, s);
    const double ok_b = matrix_row(lab, 2, l, m, s);
    // atan2 gives -180..180 degrees, so -90 becomes 270 below. For grays ok_a and ok_b are only
    // rounding residue, and so is the hue.
    double hue = std::atan2(ok_b, ok_a) * 57.29577951308232;
    if (hue < 0.0) hue += 360.0;
    return {ok_l, std::sqrt(ok_a * ok_a + ok_b * ok_b), hue};
}

LinearRgb oklch_to_linear(double l, double c, double h) {
    const double angle = h * 0.017453292519943295;
    return oklab_to_linear(l, c * std::cos(angle), c * std::sin(angle));
}


Rgb oklch_to_rgb(double l, double c, double h) {
    return linear_to_rgb(oklch_to_linear(l, c, h));
}

Rgb differences_to_rgb(const ColorDifferences& d, float y, float u, float v) {
    return {differences_red(d, y, v), differences_green(d, y, u, v), differences_blue(d, y, u)};
}

Yuv rgb_to_yuv(float r, float g, float b) {
    const float y = luma(bt601_luma, r, g, b);
    // Grays have b and r equal to y, so U and V vanish up to rounding. Pure blue has y 0.114 and U
    // 0.886 × 0.492, about 0.436, which is yuv_u_max.
    return {y, (b - y) * yuv_u_scale, (r - y) * yuv_v_scale};
}

Rgb yuv_to_rgb(float y, float u, float v) { return differences_to_rgb(yuv_differences, y, u, v); }

Ypbpr rgb_to_ypbpr(float r, float g, float b) {
    const float y = luma(bt601_luma, r, g, b);
    // The divisors bring the extremes to 0.5: pure blue gives 0.886 / 1.772.
    return {y, (b - y) / ypbpr_pb_divisor, (r - y) / ypbpr_pr_divisor};
}

Rgb ypbpr_to_rgb(float y, float pb, float pr) { return differences_to_rgb(ypbpr_differences, y, pb, pr); }

// Not the Y of YUV, which uses BT.601 weights: pure green weighs 0.7152 here but 0.587 there.
uint8_t gray_level(float r, float g, float b) { return to_byte(luma(rec709_luma, r, g, b)); }

Rgb8 hue_color8(float hue, float saturation) {
    return to_rgb8(hsv_to_rgb(hue, saturation, 1.0f));
}

Rgb8 to_rgb8(const Rgb& color) { return {to_byte(color.r), to_byte(color.g), to_byte(color.b)}; }
