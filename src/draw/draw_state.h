// What the drawing code needs from the application state: the shape
// material, the fonts and the frame's pixel scale. AppState derives from it.
#pragma once

#include <optional>

#include "shell/gfx.h"
#include "shell/text.h"

struct DrawState {
    shell::Material shape_material;
    std::optional<shell::Font> regular_font;
    std::optional<shell::Font> bold_font;
    float pixel_scale = 1.0f;  // physical pixels per design unit
};
