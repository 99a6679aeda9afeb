/*
 * Derives a rate from a mode's timing and picks the one to pace by: the highest listed, then the
 * current mode's, then a fixed fallback. A candidate below the minimum is passed over.
 */
#include "desktop/refresh_rate.h"

#include <algorithm>

namespace desktop {

double mode_refresh_rate(uint64_t dot_clock, uint32_t h_total, uint32_t v_total, bool double_scan,
                         bool interlace) {
    double lines = v_total;
    if (double_scan) lines *= 2;
    // Kept as a double because halving may leave a fraction: 1125 lines become 562.5, and 74250000
    // / (2200 * 562.5) is 60 Hz.
    if (interlace) lines /= 2;
    if (h_total == 0 || lines <= 0) return 0;
    return static_cast<double>(dot_clock) / (h_total * lines);
}

double choose_refresh_rate(const std::function<std::optional<double>(int)>& mode_rate,
                           const std::function<std::optional<double>()>& current_rate) {
    double highest = 0;
    for (int i = 0; i < max_display_modes; ++i) {
        const std::optional<double> rate = mode_rate(i);
        if (!rate) break;
        highest = std::max(highest, *rate);
    }
    if (highest >= min_refresh_rate) return highest;
    const std::optional<double> current = current_rate();
    if (current && *current >= min_refresh_rate) return *current;
    return fallback_refresh_rate;
}

}  // namespace desktop
