#include "desktop/refresh_rate.h"

#include <algorithm>

namespace desktop {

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
