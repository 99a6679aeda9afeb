// The color under the mouse while the color area is dragged.
#pragma once

#include "app/area_layout.h"
#include "color/color_format.h"

struct ColorState;

// Moves the color to the point of the area under the mouse, through the
// format's own coordinates: the held coordinates keep their values, and the
// edited format's cache keeps exactly what the drag set.
void drag_area_to(ColorState& color, ColorFormat format, AreaPoint corner, float mouse_x,
                  float mouse_y);
