// The two-dimensional color area at origin + (14, 14, 232, 232).
#pragma once

struct AppState;

// The frame's color-area cache step: the HSL plane, the format plane and
// the marker caches.
void update_area_caches(AppState& app);
// The first control drawn.
void draw_color_area(AppState& app);
// One frame of an area drag at the current mouse position.
void drag_color_area(AppState& app);
