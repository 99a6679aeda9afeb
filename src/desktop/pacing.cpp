/*
 * Subtracts the seconds already spent in a frame from its period: at 50 Hz, 5 ms in, 15000000 ns
 * remain.
 */
#include "desktop/pacing.h"

#include <cmath>

namespace desktop {

int64_t pacing_wait_ns(double refresh_rate, double frame_start, double now) {
    const double target = 1.0 / refresh_rate;
    const double elapsed = now - frame_start;
    if (std::isnan(target) || std::isnan(elapsed) || elapsed >= target) return -1;
    return static_cast<int64_t>(std::llround((target - elapsed) * 1e9));
}

}  // namespace desktop
