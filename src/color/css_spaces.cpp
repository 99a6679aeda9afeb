/*
 * Moves colors between linear sRGB, D65 XYZ and D50 Lab with matrix products and the Lab curve.
 * From linear sRGB to Lab, css_linear_to_xyz runs first and xyz_d65_to_lab_d50 second;
 * lab_d50_to_xyz_d65 and css_xyz_to_linear lead back. The Lab functions change the white
 * themselves, so callers pass D65 XYZ throughout. Nothing clamps: colors outside sRGB come out
 * with channels below 0 or above 1.
 */
#include "color/css_spaces.h"

#include <cmath>

namespace {

// CIE's exact ratios for the Lab curve.
constexpr double kappa = 24389.0 / 27.0;
// kappa times epsilon is exactly 8, the L at which the cube-root and linear parts of the curve
// join.
constexpr double epsilon = 216.0 / 24389.0;

// The D50 white of CSS, Y = 1.
constexpr double white_x = 0.3457 / 0.3585;
// Z follows from the chromaticity as (1 - x - y) / y, about 0.8251.
constexpr double white_z = (1.0 - 0.3457 - 0.3585) / 0.3585;

Xyz multiply(const double (&m)[3][3], const Xyz& v) {
    return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z,
            m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
            m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
}

double lab_f(double t) { return t > epsilon ? std::cbrt(t) : (kappa * t + 16.0) / 116.0; }

double lab_f_inverse(double f) {
    const double cube = f * f * f;
    // Testing the cube lets the forward curve's epsilon serve here too.
    return cube > epsilon ? cube : (116.0 * f - 16.0) / kappa;
}

}  // namespace

Xyz css_linear_to_xyz(const LinearRgb& linear) {
    static constexpr double to_xyz[3][3] = {
        {506752.0 / 1228815.0, 87881.0 / 245763.0, 12673.0 / 70218.0},
        {87098.0 / 409605.0, 175762.0 / 245763.0, 12673.0 / 175545.0},
        {7918.0 / 409605.0, 87881.0 / 737289.0, 1001167.0 / 1053270.0}};
    return multiply(to_xyz, {linear.r, linear.g, linear.b});
}

LinearRgb css_xyz_to_linear(const Xyz& xyz) {
    static constexpr double to_linear[3][3] = {
        {12831.0 / 3959.0, -329.0 / 214.0, -1974.0 / 3959.0},
        {-851781.0 / 878810.0, 1648619.0 / 878810.0, 36519.0 / 878810.0},
        {705.0 / 12673.0, -2585.0 / 12673.0, 705.0 / 667.0}};
    // The Xyz is only a carrier here; its fields hold red, green and blue.
    const Xyz v = multiply(to_linear, xyz);
    return {v.x, v.y, v.z};
}

Xyz xyz_d50_to_d65(const Xyz& d50) {
    static constexpr double bradford[3][3] = {
        {0.955473421488075, -0.02309845494876471, 0.06325924320057072},
        {-0.0283697093338637, 1.0099953980813041, 0.021041441191917323},
        {0.012314014864481998, -0.020507649298898964, 1.330365926242124}};
    return multiply(bradford, d50);
}

Xyz xyz_d65_to_d50(const Xyz& d65) {
    // The inverse of the matrix in xyz_d50_to_d65; changing one alone would make round trips
    // drift.
    static constexpr double bradford[3][3] = {
        {1.0479297925449969, 0.022946870601609652, -0.05019226628920524},
        {0.02962780877005599, 0.9904344267538799, -0.017073799063418826},
        {-0.009243040646204504, 0.015055191490298152, 0.7518742814281371}};
    return multiply(bradford, d65);
}

Xyz lab_d50_to_xyz_d65(double l, double a, double b) {
    const double fy = (l + 16.0) / 116.0;
    const double fx = a / 500.0 + fy;
    const double fz = fy - b / 200.0;
    // At L 8 both branches give epsilon, about 0.00886.
    const double y = l > kappa * epsilon ? fy * fy * fy : l / kappa;
    return xyz_d50_to_d65({white_x * lab_f_inverse(fx), y, white_z * lab_f_inverse(fz)});
}

Lab xyz_d65_to_lab_d50(const Xyz& d65) {
    // Adapted first because the divisions below use the D50 white; D65 white then lands on L 100
    // with a and b near 0.
    const Xyz d50 = xyz_d65_to_d50(d65);
    const double fx = lab_f(d50.x / white_x);
    const double fy = lab_f(d50.y);
    const double fz = lab_f(d50.z / white_z);
    return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}
