// The channel rows are rebuilt only when the slider snapshot changes: the
// format, the 8-bit color and every cached channel value, quantised finely
// enough that any visible change of a row shows in it.
#pragma once

#include <array>
#include <cstdint>

#include "app/app_state.h"

using SliderSnapshot = std::array<int64_t, slider_snapshot_size>;

// value x quantum as an integer: towards zero, saturating, NaN gives 0.
int64_t quantise(double value, double quantum);

SliderSnapshot make_slider_snapshot(ColorFormat format, const Rgba8& rgba8,
                                    const ColorState& color);
