// The value field's text size: the largest of 12, 11.5, ... 9 at which the
// text fits the field, else 9 and the text runs past the right edge.
#pragma once

#include <functional>

inline constexpr float value_text_max_size = 12;
inline constexpr float value_text_min_size = 9;
inline constexpr float value_text_fit_width = 243;

// width_at gives the text's width at a size.
float fit_value_text_size(const std::function<float(float)>& width_at);
