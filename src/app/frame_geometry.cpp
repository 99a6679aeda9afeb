/*
 * Fits the design into the window by its tighter axis, then centers the content block below the
 * header and snaps its origin to whole physical pixels.
 */
#include "app/frame_geometry.h"

#include <algorithm>
#include <cmath>

float round_half_away(float v) { return std::round(v); }

FrameGeometry compute_frame_geometry(float window_w, float window_h, float display_scale) {
    FrameGeometry g;
    float scale = std::min(window_w / design_width, window_h / design_height);
    // Also catches NaN: a comparison with NaN is false.
    if (!(scale > 0.05f)) scale = 0.05f;
    g.ui_scale = scale;
    g.pixel_scale = display_scale * scale;
    g.view_w = window_w / scale;
    g.view_h = window_h / scale;
    // Scaling by k before rounding and dividing after it snaps in physical pixels: at k = 2,
    // origins fall on half units.
    const float k = g.pixel_scale;
    g.origin_x = round_half_away((g.view_w - design_width) * 0.5f * k) / k;
    g.origin_y =
        round_half_away(k * ((g.view_h - header_height - content_height) * 0.5f + header_height)) / k;
    return g;
}
