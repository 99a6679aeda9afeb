/*
 * Compares each press with the one kept in the caller's HeaderClicks, then stores or clears it.
 */
#include "desktop/header_press.h"

#include <cstdlib>

namespace desktop {

bool press_completes_double_click(HeaderClicks& clicks, double time, int32_t x, int32_t y) {
    const bool double_click = time - clicks.last_time <= double_click_seconds &&
                              std::abs(static_cast<int64_t>(x) - clicks.last_x) <= double_click_distance &&
                              std::abs(static_cast<int64_t>(y) - clicks.last_y) <= double_click_distance;
    if (double_click) {
        // Resets last_time to minus infinity, so the next press cannot pair with this one.
        clicks = {};
    } else {
        clicks = {time, x, y};
    }
    return double_click;
}

}  // namespace desktop
