// The WCAG 2.1 contrast ratio between two colors, with a translucent
// foreground composited over the background first as CSS does.
#pragma once

#include "color/convert.h"

// Relative luminance of an 8-bit sRGB color (WCAG 2.1), 0..1.
double relative_luminance(const Rgb8& color);

// The foreground drawn over an opaque background: each channel
// a × fg + (1 − a) × bg, rounded to 8 bits.
Rgb8 composite_over(const Rgba8& foreground, const Rgb8& background);

// (lighter + 0.05) / (darker + 0.05): 1 to 21.
double contrast_ratio(const Rgb8& a, const Rgb8& b);

enum class ContrastLevel { fail, aa_large, aa, aaa };

// 7 or more AAA, 4.5 AA, 3 AA for large text, below that fail; judged on
// the unrounded ratio, so 4.499 is never AA.
ContrastLevel contrast_level(double ratio);
