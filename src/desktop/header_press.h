// Presses on the header's drag area where the window system does not sort
// them itself (X11): two within the double-click time and distance toggle
// maximise and restore, as a double click on a Windows caption does.
#pragma once

#include <cstdint>
#include <limits>

namespace desktop {

inline constexpr double double_click_seconds = 0.4;
inline constexpr int32_t double_click_distance = 4;  // pixels, each way

struct HeaderClicks {
    double last_time = -std::numeric_limits<double>::infinity();
    int32_t last_x = 0;
    int32_t last_y = 0;
};

// Records a press on the drag area at time seconds, (x, y) window pixels;
// true when it is the second press of a double click (a third press then
// starts a new one).
bool press_completes_double_click(HeaderClicks& clicks, double time, int32_t x, int32_t y);

}  // namespace desktop
