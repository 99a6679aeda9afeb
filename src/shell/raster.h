// The software rasteriser behind the drawing layer's software backend: draws
// triangles into an RGBA8 framebuffer in memory the way the GL pipeline does
// (pixel centres, top-left fill rule, linear attributes, bilinear clamped
// textures, source-alpha blending, 8-bit rounding, no alpha channel).
// Fragment programs may have a row form, registered here, that shades a whole
// span at once.
#pragma once

#include <cstdint>

#include "shell/frame_damage.h"
#include "shell/frame_list.h"
#include "shell/gfx.h"

namespace shell::soft {

// Where red and blue sit in a framebuffer's pixels: bytes r, g, b, a, or
// b, g, r, a (32-bit words with blue in the low byte, as window surfaces
// hold them). Blending works on each channel alone, so a blue-first pixel
// gets exactly the bytes of an RGBA one, red and blue swapped. Textures and
// fragment colors are RGBA either way.
enum class PixelOrder : uint8_t { rgba, bgra };

// Rows top to bottom, 4 bytes per pixel, no padding; alpha is kept at 255.
struct Target {
    uint8_t* pixels = nullptr;
    int width = 0, height = 0;
    PixelOrder order = PixelOrder::rgba;
};

// One draw: indexed triangles in design units under the camera.
struct Draw {
    const Vertex* vertices = nullptr;
    uint32_t vertex_count = 0;
    const uint16_t* indices = nullptr;
    uint32_t index_count = 0;
    Camera camera;
    Scissor scissor;  // origin top-left, physical pixels
    // nullptr: the default material, texture times color.
    FragmentProgram program = nullptr;
    const float* uniforms = nullptr;
    TextureSampler texture;
    bool white_texture = false;  // the texture is the layer's 1x1 white one
    bool alpha_blend = true;
    // Only these pixels are written; everything else is drawn as without it.
    PixelRect limit{0, 0, INT32_MAX, INT32_MAX};
    // Every pixel through the fragment program and blended on its own, even
    // where a row form or a fast path exists: the reference they must match.
    bool per_pixel = false;
};

// A draw command of a frame list as a Draw: its vertices, indices, camera,
// scissor and uniforms. The material, texture and limit are the caller's.
Draw command_draw(const FrameList& frame, const Command& command);

// The whole target, whatever the scissor; or the pixels in `rect`.
void clear(const Target& target, Color8 color);
void clear_rect(const Target& target, const PixelRect& rect, Color8 color);
void draw(const Target& target, const Draw& draw);

struct FilterCache;

// What a row form works out once per draw from the draw's uniforms and
// texture, for all its rows: room for a small record of the row form's own.
struct RowTerms {
    alignas(16) unsigned char bytes[96];
};

// One span of a triangle's row as a row program gets it: pixels i from
// `begin` up to `count` at `pixels` + 4 i are written. Pixel i's inputs are
// the start values plus i times the steps, in float as `u + du * float(i)`,
// which is what the fragment program gets per pixel.
struct Row {
    uint8_t* pixels = nullptr;
    int begin = 0;
    int count = 0;
    float u = 0, v = 0, du = 0, dv = 0;
    FragmentColor color;   // at the first pixel
    FragmentColor dcolor;  // per pixel; unused when flat_color
    bool flat_color = true;
    const float* uniforms = nullptr;
    const TextureSampler* texture = nullptr;
    bool alpha_blend = true;
    PixelOrder order = PixelOrder::rgba;  // the target's
    // Kept from span to span of one draw (raster_fast.h); may be null.
    FilterCache* cache = nullptr;
    // The draw's terms where the row form has a terms program, else null.
    const RowTerms* terms = nullptr;
};

// Shades and blends a span. It must write exactly the bytes that running the
// fragment program on each pixel and blending the result would.
using RowProgram = void (*)(const Row& row);

// Two spans of one row from the two triangles of a quad, `left`'s last
// pixel right before `right`'s first (right.begin is 0, left.count its
// whole span). It must write exactly the bytes of the row program run on
// each.
using PairProgram = void (*)(const Row& left, const Row& right);

// Fills in a draw's terms from its uniforms and texture, before any of its
// rows is drawn.
using TermsProgram = void (*)(const float* uniforms, const TextureSampler& texture, RowTerms* out);

// Gives the rasteriser the row form of a fragment program (null removes it)
// and, optionally, its pair form and terms program.
void set_row_program(FragmentProgram program, RowProgram row, PairProgram pair = nullptr,
                     TermsProgram terms = nullptr);

// Blending as the rasteriser does it (source over destination, the result
// rounded to bytes, the destination's alpha kept; an opaque source or a
// material without blending writes alpha 255; alpha 0 leaves the pixel),
// into pixels of the given order.
void blend_pixel(uint8_t* pixel, FragmentColor color, bool alpha_blend, PixelOrder order);
void blend_row(uint8_t* pixels, const FragmentColor* colors, int count, bool alpha_blend,
               PixelOrder order);
// One color over `count` pixels, each rounded as blend_pixel rounds it.
void blend_run(uint8_t* pixels, int count, FragmentColor color, bool alpha_blend,
               PixelOrder order);
// texture.sample(u[i], v) into out[i].
void sample_row(const TextureSampler& texture, const float* u, float v, int count,
                FragmentColor* out);

// The row and pair forms of the shape shader's fragment program and its
// terms program (shape_shader.cpp).
void shape_row(const Row& row);
void shape_pair(const Row& left, const Row& right);
void shape_terms(const float* uniforms, const TextureSampler& texture, RowTerms* out);

}  // namespace shell::soft
