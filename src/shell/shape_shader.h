// The shape shader: one material draws every shape of the window from the
// signed distance to a rounded box (see draw/shapes.h). Its GLSL fragment
// source for GL, and the same computation in C++ for the software renderer.
// Uniforms in this order: u_size (2), u_radius, u_stroke, u_blur, u_checker,
// u_inset (2).
#pragma once

#include "shell/gfx.h"

namespace shell {

extern const char* const shape_fragment_source;
FragmentColor shape_fragment(const FragmentInput& in);

}  // namespace shell
