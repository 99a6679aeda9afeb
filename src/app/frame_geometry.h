// The frame's scale and the placement of the content block, from the
// window's logical size and the display scale factor.
#pragma once

struct FrameGeometry {
    float ui_scale = 1;     // logical pixels per design unit
    float pixel_scale = 1;  // physical pixels per design unit
    float view_w = 520;     // window size in design units
    float view_h = 330;
    float origin_x = 0;     // top-left of the 520 x 298 content block
    float origin_y = 32;
};

inline constexpr float design_width = 520;
inline constexpr float design_height = 330;
inline constexpr float header_height = 32;
inline constexpr float content_height = 298;

FrameGeometry compute_frame_geometry(float window_w, float window_h, float display_scale);

// Round half away from zero, as every snapping rule of the layout does.
float round_half_away(float v);
