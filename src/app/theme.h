// The window's theme colors.
#pragma once

#include "draw/shapes.h"

namespace theme {

// Channels run 0..255 and are not clamped, while alpha is already a fraction and passes through
// unchanged.
constexpr Rgba rgb(int r, int g, int b, float a = 1.0f) {
    return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f,
            static_cast<float>(b) / 255.0f, a};
}

inline constexpr Rgba background = rgb(30, 30, 28);
inline constexpr Rgba control = rgb(44, 44, 41);
inline constexpr Rgba control_hover = rgb(58, 58, 54);
inline constexpr Rgba field_edit = rgb(38, 38, 35);
inline constexpr Rgba text = rgb(236, 236, 238);
inline constexpr Rgba text_dim = rgb(142, 142, 147);
// Translucent white, so the outline lightens whatever fill it is blended over instead of needing a
// shade for each.
inline constexpr Rgba border = rgb(255, 255, 255, 0.15f);
inline constexpr Rgba border_faint = rgb(255, 255, 255, 0.08f);
inline constexpr Rgba error = rgb(255, 105, 97);
inline constexpr Rgba light_button = rgb(226, 226, 229);
inline constexpr Rgba light_button_text = rgb(12, 12, 13);
inline constexpr Rgba tooltip = rgb(60, 60, 56);
inline constexpr Rgba close_hover = rgb(196, 43, 28);
inline constexpr Rgba white = rgb(255, 255, 255);

// Replaces the alpha and does not multiply it: border with 0.5 becomes 0.5, not 0.075.
constexpr Rgba with_alpha(Rgba c, float a) { return {c.r, c.g, c.b, a}; }

}  // namespace theme
