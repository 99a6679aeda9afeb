// The channel rows beside the color area: for the current format and color,
// each row's label, value text, gradient, knob color and knob position. The
// inverse, a knob position turned into a color, is ColorState::set_channel.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "color/color_format.h"
#include "color/color_state.h"

inline constexpr int slider_gradient_width = 144;
inline constexpr int slider_count = 4;

// RGBA, pixel 0 at the left end of the track.
using GradientPixels = std::array<uint8_t, slider_gradient_width * 4>;

struct ChannelSlider {
    std::string text;
    GradientPixels pixels;
    // Empty for a row without a channel, which is neither drawn nor hit-tested.
    std::string label;
    Rgba knob_color;
    // Fraction of the track; not clamped here.
    float position;
};

using SliderSet = std::array<ChannelSlider, slider_count>;

struct GradientStop {
    float position;
    uint8_t r, g, b;
};

// Pixel i samples t = i / 144, so the rightmost pixel stops short of the end.
GradientPixels gradient_from_stops(std::span<const GradientStop> stops);
GradientPixels gradient_two(const Rgba& from, const Rgba& to);
// The color fading in from transparent.
GradientPixels alpha_gradient(uint8_t r, uint8_t g, uint8_t b);

SliderSet build_sliders(ColorFormat format, const ColorState& state);
