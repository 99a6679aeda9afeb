// The color spaces of CSS as CSS defines them: its own sRGB to XYZ matrix
// (exact ratios, a little apart from the program's XYZ constants) and CIE
// Lab relative to the D50 white, the Lab of lab() and lch(). The program's
// own Lab is relative to D65; XYZ moves between the two whites by the
// Bradford chromatic adaptation. Pure functions, 64-bit.
#pragma once

#include "color/convert.h"

// Linear-light sRGB and D65 XYZ by CSS's matrices.
Xyz css_linear_to_xyz(const LinearRgb& linear);
LinearRgb css_xyz_to_linear(const Xyz& xyz);

Xyz xyz_d50_to_d65(const Xyz& d50);
Xyz xyz_d65_to_d50(const Xyz& d65);

// D65 XYZ of a D50 Lab color, and back.
Xyz lab_d50_to_xyz_d65(double l, double a, double b);
Lab xyz_d65_to_lab_d50(const Xyz& d65);
