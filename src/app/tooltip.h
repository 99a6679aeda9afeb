// Where a tooltip box goes: centred under its control, above it when it
// would leave the bottom of the window, kept inside the window's sides.
#pragma once

#include "draw/shapes.h"

inline constexpr float tooltip_height = 22;
inline constexpr float tooltip_text_size = 11.5f;
inline constexpr float tooltip_padding = 8;
inline constexpr double tooltip_delay_seconds = 0.55;

// The box for a text of width text_w, snapped to whole physical pixels.
Rect tooltip_box(const Rect& control, float text_w, float view_w, float view_h, float pixel_scale);
