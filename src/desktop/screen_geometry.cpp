#include "desktop/screen_geometry.h"

#include <algorithm>

namespace desktop {

ScreenCapture black_capture(int32_t width, int32_t height) {
    ScreenCapture capture;
    capture.width = std::max(width, 0);
    capture.height = std::max(height, 0);
    capture.rgba.assign(static_cast<size_t>(capture.width) * capture.height * 4, 0);
    for (size_t i = 3; i < capture.rgba.size(); i += 4) capture.rgba[i] = 255;
    return capture;
}

}  // namespace desktop
