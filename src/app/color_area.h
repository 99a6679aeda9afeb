// The two-dimensional color area at origin + (14, 14, 232, 232).
#pragma once

struct AppState;

// Frame step 21: the HSL plane, the format plane and the marker caches.
void update_area_caches(AppState& app);
// Drawing item 1.
void draw_color_area(AppState& app);
// One frame of an area drag at the current mouse position.
void drag_color_area(AppState& app);
