/*
 * Takes one capture per loupe frame and uses it for both the picture and the returned color, so
 * the two agree. The loupe is composed, premultiplied and presented in that order, while the color
 * is read whether or not it is shown. A click's pixel comes from a separate 1 x 1 capture.
 */
#include "desktop/pick_frame.h"

#include "desktop/picker.h"

namespace desktop {

namespace {

PixelColor pixel_of(const ScreenCapture& capture, int32_t column, int32_t row) {
    const uint8_t* p = capture.rgba.data() + (static_cast<size_t>(row) * capture.width + column) * 4;
    return {p[0], p[1], p[2]};
}

}  // namespace

PixelColor loupe_frame(ScreenPoint cursor, LoupeZoom zoom, bool show, bool copies) {
    const LoupeScale scale = loupe_scale(zoom);
    const ScreenCapture capture =
        capture_screen(cursor.x, cursor.y, scale.capture_size, scale.capture_size);
    if (show && loupe_exists()) {
        // The window is placed from the anchor, not from `cursor`, because window coordinates may
        // differ from capture coordinates.
        const LoupeAnchor anchor = loupe_anchor();
        LoupeBitmap bitmap = compose_loupe(capture, zoom, copies);
        premultiply_loupe(bitmap);
        present_loupe(bitmap, place_loupe(anchor.cursor, anchor.monitor, loupe_gap(zoom)));
    }
    return pixel_of(capture, scale.capture_centre, scale.capture_centre);
}

PixelColor pixel_at(ScreenPoint point) { return pixel_of(capture_screen(point.x, point.y, 1, 1), 0, 0); }

}  // namespace desktop
