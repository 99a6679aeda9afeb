// The frame's scale and the placement of the content block, from the
// window's logical size and the display scale factor.
#pragma once

inline constexpr float design_width = 520;
inline constexpr float design_height = 330;
inline constexpr float header_height = 32;
inline constexpr float content_height = 298;

struct FrameGeometry {
    float ui_scale = 1;           // logical pixels per design unit
    float pixel_scale = 1;        // physical pixels per design unit
    float view_w = design_width;  // window size in design units
    float view_h = design_height;
    float origin_x = 0;  // top-left of the design_width x content_height block
    float origin_y = header_height;
};

FrameGeometry compute_frame_geometry(float window_w, float window_h, float display_scale);

// Round half away from zero, as every snapping rule of the layout does.
float round_half_away(float v);
