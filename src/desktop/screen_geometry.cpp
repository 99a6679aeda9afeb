/*
 * Finds the monitor for a point by the smallest squared distance, which is 0 inside one, and makes
 * black captures for backends to fill.
 */
#include "desktop/screen_geometry.h"

#include <algorithm>

namespace desktop {

namespace {

// Squared distance from a point to a rectangle, 0 inside it.
int64_t distance_squared(ScreenPoint p, const ScreenRect& r) {
    auto axis = [](int64_t v, int64_t start, int64_t length) -> int64_t {
        if (v < start) return start - v;
        // The last pixel inside is start + length - 1, so x = 1920 is 1 away from a monitor
        // covering 0 to 1919.
        if (v >= start + length) return v - (start + length - 1);
        return 0;
    };
    const int64_t dx = axis(p.x, r.x, r.width);
    const int64_t dy = axis(p.y, r.y, r.height);
    return dx * dx + dy * dy;
}

}  // namespace

ScreenRect monitor_at(ScreenPoint point, std::span<const ScreenRect> monitors, ScreenRect fallback) {
    const ScreenRect* best = nullptr;
    int64_t best_distance = 0;
    for (const ScreenRect& monitor : monitors) {
        if (monitor.width <= 0 || monitor.height <= 0) continue;
        const int64_t d = distance_squared(point, monitor);
        // Strictly less, so the earlier monitor wins a tie, as with mirrored displays.
        if (!best || d < best_distance) {
            best = &monitor;
            best_distance = d;
        }
    }
    return best ? *best : fallback;
}

ScreenCapture black_capture(int32_t width, int32_t height) {
    ScreenCapture capture;
    // A negative size becomes 0 and gives an empty buffer instead of a huge allocation.
    capture.width = std::max(width, 0);
    capture.height = std::max(height, 0);
    capture.rgba.assign(static_cast<size_t>(capture.width) * capture.height * 4, 0);
    for (size_t i = 3; i < capture.rgba.size(); i += 4) capture.rgba[i] = 255;
    return capture;
}

}  // namespace desktop
