// The refresh rate the frames are paced to: the highest rate any display
// mode offers, with fallbacks for drivers that report nonsense.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace desktop {

// Only modes 0 .. max_display_modes - 1 are looked at.
constexpr int max_display_modes = 1025;
constexpr double min_refresh_rate = 30.0;
constexpr double fallback_refresh_rate = 60.0;

// A display mode's refresh rate from its timing: pixel clock in Hz, total
// pixels per line and lines per frame (an interlaced mode counts fields, a
// double-scanned one draws every line twice). 0 when the totals are 0.
double mode_refresh_rate(uint64_t dot_clock, uint32_t h_total, uint32_t v_total, bool double_scan,
                         bool interlace);

// mode_rate(i): the rate of mode i, or nothing when there is no mode i
// (enumeration stops there). current_rate(): the current mode's rate, or
// nothing when it cannot be read; asked only when no mode reaches 30 Hz.
double choose_refresh_rate(const std::function<std::optional<double>(int)>& mode_rate,
                           const std::function<std::optional<double>()>& current_rate);

}  // namespace desktop
