// Which part of the frameless main window a point falls on: the resize
// bands, the header's drag area, or the client area.
#pragma once

#include <cstdint>

#include "desktop/desktop.h"

namespace desktop {

// Values are the Windows hit-test codes of the same regions.
enum class HitRegion : int32_t {
    client = 1,
    caption = 2,
    left = 10,
    right = 11,
    top = 12,
    top_left = 13,
    top_right = 14,
    bottom = 15,
    bottom_left = 16,
    bottom_right = 17,
};

// Width of the resize band on every side, in the shell's logical pixels.
constexpr int32_t resize_band = 8;

// (dx, dy): the point's offset from the window's top-left corner; width and
// height: the window's size, in the same pixels as the point. The header
// metrics are in the shell's logical pixels and are scaled by
// height / metrics.window_height. Metrics that are not positive give client.
HitRegion hit_test_window(int32_t dx, int32_t dy, int32_t width, int32_t height,
                          const HeaderMetricsValues& metrics);

// The cursor of a resize band or corner; none for the caption and client.
std::optional<shell::CursorShape> resize_cursor(HitRegion region);

}  // namespace desktop
