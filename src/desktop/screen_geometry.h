// Points, rectangles and pixel buffers in screen pixels, shared by the
// picker and both backends.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace desktop {

struct ScreenPoint {
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};

struct ScreenRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

// width x height pixels, top-down, 4 bytes each in the order R, G, B, 255.
struct ScreenCapture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgba;
};

// The monitor that contains the point, else the nearest one; `fallback`
// when there are no monitors with an area.
ScreenRect monitor_at(ScreenPoint point, std::span<const ScreenRect> monitors, ScreenRect fallback);

// A zeroed (black, opaque) capture of the given size.
ScreenCapture black_capture(int32_t width, int32_t height);

}  // namespace desktop
