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

// Where the uniforms leave a quad's coverage at exactly 1: the points
// p = (uv - 0.5) * u_size with |p.x| <= x and |p.y| <= y of either band (a
// band across the rounded corners' straight sides, one each way), kept a
// pixel away from where the coverage starts to fall so that float rounding
// does not matter. False when there is no such part or the uniforms are
// out of the ordinary (an outline, a size beyond 65536 pixels, non-finite
// values). `opaque_paint`: the checkerboard makes every color opaque, so
// the texture's and the vertex colors' alpha do not matter.
struct ShapeCore {
    float wide_x = 0, wide_y = 0;  // the band along the full width
    float tall_x = 0, tall_y = 0;  // the band along the full height
    bool opaque_paint = false;
};
bool shape_core(const float* uniforms, ShapeCore* out);

}  // namespace shell
