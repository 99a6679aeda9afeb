// Every shape of the window drawn through one material, the "shape shader":
// a signed distance to a rounded box per pixel of one quad, turned into
// antialiased coverage, optionally an outline, a soft edge, a checkerboard
// under the color or a texture squeezed inward. Lengths are design units;
// the shader works in physical pixels (design units x pixel_scale).
#pragma once

#include <array>
#include <optional>
#include <string>

#include "color/convert.h"  // Rgba: gamma-encoded color, channels 0..1
#include "draw/draw_state.h"
#include "shell/gfx.h"

// x, y, width, height in design units.
struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
};

struct ShapeStyle {
    std::array<float, 2> inset{};  // uv fractions the texture is squeezed inward by (x, y)
    std::optional<shell::Texture> texture;  // absent: the layer's white texture
    float radius = 0;   // corner radius
    float stroke = 0;   // outline width; 0 fills the shape
    float blur = 0;     // edge softness; 0 is plain antialiasing
    float checker = 0;  // checkerboard cell size; 0 is no checkerboard
    float angle = 0;    // rotation in radians about the centre
};

// Builds the shape material into *out. On failure returns false and sets
// *error to "shape shader: " and the drawing layer's error.
bool create_shape_material(shell::Material* out, std::string* error);

void draw_shape(const DrawState& state, const Rect& rect, const ShapeStyle& style,
                const Rgba& color);

void fill_round_rect(const DrawState& state, const Rect& rect, float radius, const Rgba& color);
// A ring of the given width inside the rectangle's edge.
void stroke_round_rect(const DrawState& state, const Rect& rect, float radius, float width,
                       const Rgba& color);
// An outline exactly one physical pixel wide.
void hairline_round_rect(const DrawState& state, const Rect& rect, float radius,
                         const Rgba& color);
// Radius 5: the fill, then a hairline outline.
void panel_round_rect(const DrawState& state, const Rect& rect, const Rgba& fill,
                      const Rgba& outline);
// The color over a checkerboard of the given cell size; the result is opaque.
void checker_round_rect(const DrawState& state, const Rect& rect, float radius, float cell,
                        const Rgba& color);
// The texture stretched over the rectangle, untinted, with rounded corners.
void image_round_rect(const DrawState& state, const Rect& rect, float radius,
                      shell::Texture texture);
// A pill showing the texture tinted with the color, squeezed 2.75 units
// inward at both ends of the longer side, over a checkerboard when cell > 0.
void image_pill(const DrawState& state, const Rect& rect, shell::Texture texture, float cell,
                const Rgba& color);
// A straight line with round caps reaching width / 2 beyond both end points.
void draw_segment(const DrawState& state, float x0, float y0, float x1, float y1, float width,
                  const Rgba& color);
void draw_ring(const DrawState& state, float cx, float cy, float radius, float width,
               const Rgba& color);
void draw_check_mark(const DrawState& state, float cx, float cy, const Rgba& color);
// Two overlapping rounded pages; the backdrop color hides the back page's
// lines behind the front page.
void draw_copy_icon(const DrawState& state, float cx, float cy, const Rgba& line,
                    const Rgba& backdrop);
// Slider knob or strip marker: shadow, white body, the color checkered inside.
void draw_knob(const DrawState& state, float cx, float cy, float w, float h, const Rgba& color);

// A plain rectangle (no shape shader) snapped to the pixel grid, at least
// one physical pixel in each direction.
void snapped_rect(const DrawState& state, float x, float y, float w, float h, const Rgba& color);
// Restricts all following drawing to the rectangle, or lifts the restriction.
void set_clip(const DrawState& state, const std::optional<Rect>& rect);
