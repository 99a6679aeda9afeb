/*
 * Classifies a point by comparing its offset with bands scaled to the window's current height, and
 * maps the resulting region to a resize cursor. Neither function keeps state, so the answer
 * depends on the arguments alone.
 */
#include "desktop/window_hit_test.h"

namespace desktop {

HitRegion hit_test_window(int32_t dx, int32_t dy, int32_t width, int32_t height,
                          const HeaderMetricsValues& metrics) {
    if (metrics.header_height <= 0 || metrics.window_height <= 0) return HitRegion::client;
    // Window pixels per logical pixel of the shell.
    const double k = static_cast<double>(height) / metrics.window_height;
    // For a height of 660 and a metrics.window_height of 330, k is 2 and the band comes from 8 * 2
    // = 16.
    const int32_t e = metric_to_int(resize_band * k);
    const int32_t t = metric_to_int(metrics.header_height * k);
    const int32_t s = metric_to_int(metrics.control_strip_width * k);
    // Widened to 64 bits so that the subtractions below cannot overflow.
    const int64_t w = width;
    const int64_t h = height;
    // Corners come before edges, where their bands overlap, and edges before the caption, so the
    // header's top rows resize instead of drag.
    if (dy < e && dx < e) return HitRegion::top_left;
    if (dy < e && dx >= w - e) return HitRegion::top_right;
    if (dy < e) return HitRegion::top;
    if (dy >= h - e && dx < e) return HitRegion::bottom_left;
    if (dy >= h - e && dx >= w - e) return HitRegion::bottom_right;
    if (dy >= h - e) return HitRegion::bottom;
    if (dx < e) return HitRegion::left;
    if (dx >= w - e) return HitRegion::right;
    // The rightmost s pixels of the header stay client, so a press there does not drag the window.
    if (dy < t && dx < w - s) return HitRegion::caption;
    return HitRegion::client;
}

std::optional<shell::CursorShape> resize_cursor(HitRegion region) {
    using shell::CursorShape;
    switch (region) {
        case HitRegion::left:
        case HitRegion::right: return CursorShape::resize_we;
        case HitRegion::top:
        case HitRegion::bottom: return CursorShape::resize_ns;
        case HitRegion::top_left:
        case HitRegion::bottom_right: return CursorShape::resize_nwse;
        case HitRegion::top_right:
        case HitRegion::bottom_left: return CursorShape::resize_nesw;
        case HitRegion::client:
        case HitRegion::caption: return std::nullopt;
    }
    // Reached only by a value outside the enumerators.
    return std::nullopt;
}

}  // namespace desktop
