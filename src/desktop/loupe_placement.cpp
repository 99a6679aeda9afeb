#include <algorithm>

#include "desktop/loupe.h"

namespace desktop {

namespace {

// One axis: after the cursor when the loupe fits before the monitor's end,
// else before the cursor; then kept within the monitor (at its start when
// the monitor is smaller than the loupe).
int32_t place_axis(int32_t cursor, int32_t start, int32_t length, int32_t size, int32_t gap) {
    const int64_t end = static_cast<int64_t>(start) + length;
    int64_t v = static_cast<int64_t>(cursor) + gap + size <= end
                    ? static_cast<int64_t>(cursor) + gap
                    : static_cast<int64_t>(cursor) - gap - size;
    const int64_t last = start + std::max<int64_t>(static_cast<int64_t>(length) - size, 0);
    return static_cast<int32_t>(std::clamp<int64_t>(v, start, last));
}

}  // namespace

ScreenPoint place_loupe(ScreenPoint cursor, ScreenRect monitor, int32_t gap) {
    return {place_axis(cursor.x, monitor.x, monitor.width, loupe_width, gap),
            place_axis(cursor.y, monitor.y, monitor.height, loupe_height, gap)};
}

int32_t loupe_gap(LoupeZoom zoom) {
    return std::max(loupe_cursor_gap, loupe_scale(zoom).capture_size / 2 + 2);
}

}  // namespace desktop
