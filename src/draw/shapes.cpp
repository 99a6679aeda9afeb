/*
 * Draws the interface's shapes as quads whose look a shared fragment shader works out from eight
 * uniform floats. Most helpers only fill a ShapeStyle and end in draw_shape, which converts the
 * style's lengths from design units to physical pixels, sets the uniforms and picks a plain,
 * textured or rotated quad. The quads themselves stay in design units. The material from
 * create_shape_material has to be in the DrawState before any of these run. snapped_rect and
 * set_clip bypass the shader.
 */
#include "draw/shapes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "draw/round_nearest.h"
#include "shell/shape_shader.h"

namespace {

constexpr float pill_end_inset = 2.75f;  // design units kept free at each end of a pill
constexpr float segment_angle_bias = 0.000001f;  // keeps horizontal segments on the rotated path
constexpr float panel_radius = 5.0f;

shell::Color8 color8(const Rgba& c) { return shell::to_color8(c.r, c.g, c.b, c.a); }

// Round half away from zero, saturated to the 32-bit range; NaN gives 0.
int32_t round_to_int32(float value) {
    // NaN would fail both range checks below and reach the cast, which is undefined for it.
    if (std::isnan(value)) return 0;
    const double rounded = std::round(static_cast<double>(value));
    // Compared as double because float cannot hold 2147483647; casting a value outside the range
    // would be undefined.
    if (rounded >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (rounded <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(rounded);
}

void draw_rotated_quad(const Rect& rect, float angle, shell::Color8 color) {
    // The corners follow from the rectangle, the angle and the color alone:
    // where the last frame drew the same, they are not made again. The first
    // word tells these keys from those of other keyed draws.
    constexpr uint32_t rotated_quad_tag = 0x51544f52;
    // Word 0 is the tag, words 1 to 5 the place and angle, word 6 the color. Anything else the
    // corners come to depend on must join the key, or an outdated quad would be repeated.
    uint32_t key[7] = {rotated_quad_tag};
    const float place[5] = {rect.x, rect.y, rect.w, rect.h, angle};
    std::memcpy(key + 1, place, sizeof place);
    std::memcpy(key + 6, &color, sizeof color);
    if (shell::repeat_triangles(key, 7, 4, 6)) return;
    const float cx = rect.x + rect.w * 0.5f;
    const float cy = rect.y + rect.h * 0.5f;
    const float cos_a = std::cos(angle);
    const float sin_a = std::sin(angle);
    // Corner fractions of (w, h) before rotation; u runs along the local y axis.
    const float corners[4][2] = {{-0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}};
    const float uvs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    shell::Vertex vertices[4];
    for (int i = 0; i < 4; ++i) {
        // Offsets are turned about the centre: for a 20 by 2 rectangle at a quarter turn, the
        // corner (-10, -1) lands at (+1, -10).
        const float lx = corners[i][0] * rect.w;
        const float ly = corners[i][1] * rect.h;
        vertices[i].x = cx + lx * cos_a - ly * sin_a;
        vertices[i].y = cy + lx * sin_a + ly * cos_a;
        vertices[i].u = uvs[i][0];
        vertices[i].v = uvs[i][1];
        vertices[i].color = color;
    }
    static const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    shell::draw_triangles(vertices, 4, indices, 6, key, 7);
}

}  // namespace

bool create_shape_material(shell::Material* out, std::string* error) {
    // The order and sizes here fix the layout of the eight floats in draw_shape; change both
    // together.
    const std::vector<shell::UniformDesc> uniforms = {
        {"u_size", 2}, {"u_radius", 1}, {"u_stroke", 1},
        {"u_blur", 1}, {"u_checker", 1}, {"u_inset", 2},
    };
    std::string layer_error;
    if (shell::create_material(shell::shape_fragment_source, shell::shape_fragment, uniforms,
                               shell::PipelineDesc{true}, out, &layer_error))
        return true;
    // The caller may pass null when it does not want the message.
    if (error) *error = "shape shader: " + layer_error;
    return false;
}

void draw_shape(const DrawState& state, const Rect& rect, const ShapeStyle& style,
                const Rgba& color) {
    const float s = state.pixel_scale;
    const shell::Material material = state.shape_material;
    // A rotated quad runs u along its height, so u_size swaps the sides to match: a 20 by 2
    // segment at scale 2 sends (4, 40). The radius is capped at half the shorter side, and a
    // positive stroke is widened to at least one physical pixel, while zero stays zero.
    const bool turned = style.angle != 0.0f;
    const bool rotated = turned && !style.texture;
    // u_size, u_radius, u_stroke, u_blur, u_checker, u_inset, as declared.
    const float uniforms[8] = {
        (turned ? rect.h : rect.w) * s,
        (turned ? rect.w : rect.h) * s,
        std::min(style.radius, std::min(rect.w, rect.h) * 0.5f) * s,
        style.stroke > 0.0f ? std::max(style.stroke * s, 1.0f) : 0.0f,
        std::max(style.blur * s, 1.0f),
        style.checker * s,
        style.inset[0],
        style.inset[1],
    };
    shell::set_uniforms(material, uniforms, 8);
    shell::use_material(material);
    if (style.texture)
        shell::draw_texture_rect(*style.texture, rect.x, rect.y, rect.w, rect.h, color8(color));
    else if (rotated)
        draw_rotated_quad(rect, style.angle, color8(color));
    else
        shell::draw_rect(rect.x, rect.y, rect.w, rect.h, color8(color));
    // Later draws by other code would otherwise still go through the shape shader.
    shell::use_default_material();
}

void fill_round_rect(const DrawState& state, const Rect& rect, float radius, const Rgba& color) {
    ShapeStyle style;
    style.radius = radius;
    draw_shape(state, rect, style, color);
}

void stroke_round_rect(const DrawState& state, const Rect& rect, float radius, float width,
                       const Rgba& color) {
    ShapeStyle style;
    style.radius = radius;
    style.stroke = width;
    draw_shape(state, rect, style, color);
}

void hairline_round_rect(const DrawState& state, const Rect& rect, float radius,
                         const Rgba& color) {
    // One physical pixel at any scale: at scale 2 the width is 0.5 units, which draw_shape
    // multiplies back to 1.
    stroke_round_rect(state, rect, radius, 1.0f / state.pixel_scale, color);
}

void panel_round_rect(const DrawState& state, const Rect& rect, const Rgba& fill,
                      const Rgba& outline) {
    // The fill goes first so that the outline stays visible on top of it.
    fill_round_rect(state, rect, panel_radius, fill);
    hairline_round_rect(state, rect, panel_radius, outline);
}

void checker_round_rect(const DrawState& state, const Rect& rect, float radius, float cell,
                        const Rgba& color) {
    ShapeStyle style;
    style.radius = radius;
    style.checker = cell;
    draw_shape(state, rect, style, color);
}

void image_round_rect(const DrawState& state, const Rect& rect, float radius,
                      shell::Texture texture) {
    ShapeStyle style;
    style.radius = radius;
    style.texture = texture;
    draw_shape(state, rect, style, Rgba{1, 1, 1, 1});
}

void image_pill(const DrawState& state, const Rect& rect, shell::Texture texture, float cell,
                const Rgba& color) {
    ShapeStyle style;
    style.radius = std::min(rect.w, rect.h) * 0.5f;
    style.texture = texture;
    style.checker = cell;
    // The inset is a fraction of the long side, so it is not multiplied by the pixel scale: a pill
    // 110 units wide gets 0.025. A square counts as horizontal.
    if (rect.w >= rect.h)
        style.inset = {pill_end_inset / rect.w, 0.0f};
    else
        style.inset = {0.0f, pill_end_inset / rect.h};
    draw_shape(state, rect, style, color);
}

void draw_segment(const DrawState& state, float x0, float y0, float x1, float y1, float width,
                  const Rgba& color) {
    const float dx = x1 - x0;
    const float dy = y1 - y0;
    // The extra width adds half a width beyond each end point, room for the round caps. From (0,
    // 0) to (3, 4) with width 2 the length is 7; equal end points leave a dot of diameter 2.
    const float length = std::sqrt(dx * dx + dy * dy) + width;
    const Rect rect{(x0 + x1) * 0.5f - length * 0.5f, (y0 + y1) * 0.5f - width * 0.5f, length,
                    width};
    ShapeStyle style;
    style.radius = width * 0.5f;
    // atan2 gives exactly 0 for a segment pointing right, which draw_shape would take as not
    // turned. The rectangle above is laid out unrotated around the midpoint, the point it is then
    // turned about.
    style.angle = std::atan2(dy, dx) + segment_angle_bias;
    draw_shape(state, rect, style, color);
}

void draw_ring(const DrawState& state, float cx, float cy, float radius, float width,
               const Rgba& color) {
    // The radius is half the side of the square, so the corners meet and form a circle.
    stroke_round_rect(state, {cx - radius, cy - radius, 2 * radius, 2 * radius}, radius, width,
                      color);
}

void draw_check_mark(const DrawState& state, float cx, float cy, const Rgba& color) {
    constexpr float width = 1.6f;
    // Both strokes end at (cx - 1.5, cy + 3.5), where their round caps form the joint.
    draw_segment(state, cx - 5, cy, cx - 1.5f, cy + 3.5f, width, color);
    draw_segment(state, cx - 1.5f, cy + 3.5f, cx + 5, cy - 3.5f, width, color);
}

void draw_copy_icon(const DrawState& state, float cx, float cy, const Rgba& line,
                    const Rgba& backdrop) {
    constexpr float page_radius = 2.0f;
    constexpr float line_width = 1.2f;
    stroke_round_rect(state, {cx - 2, cy - 5.5f, 7.5f, 8.5f}, page_radius, line_width, line);
    // Drawn between the two outlines to hide the part of the back page under the front one, so the
    // backdrop has to be opaque. It starts one unit left of and above the front page, leaving a
    // gap between the outlines there.
    fill_round_rect(state, {cx - 6.5f, cy - 4, 8.5f, 9.5f}, 2.5f, backdrop);
    stroke_round_rect(state, {cx - 5.5f, cy - 3, 7.5f, 8.5f}, page_radius, line_width, line);
}

void draw_knob(const DrawState& state, float cx, float cy, float w, float h, const Rgba& color) {
    constexpr float inner_margin = 1.3f;
    // Painted from the outside in: a dark rim one unit wider on each side, a white body, then the
    // color. A 10 unit wide knob has a 12 unit rim and a 7.4 unit color field; sides must exceed
    // 2.6 units for that field to have a size.
    fill_round_rect(state, {cx - (w + 2) * 0.5f, cy - (h + 2) * 0.5f, w + 2, h + 2}, 2.5f,
                    Rgba{0, 0, 0, 0.6f});
    fill_round_rect(state, {cx - w * 0.5f, cy - h * 0.5f, w, h}, 1.5f, Rgba{1, 1, 1, 1});
    checker_round_rect(state,
                       {cx - w * 0.5f + inner_margin, cy - h * 0.5f + inner_margin,
                        w - 2 * inner_margin, h - 2 * inner_margin},
                       0.5f, 2.0f, color);
}

void snapped_rect(const DrawState& state, float x, float y, float w, float h, const Rgba& color) {
    const float s = state.pixel_scale;
    // Only the position snaps; the size is kept, but never falls below one physical pixel. At
    // scale 1.5, x = 3 becomes 4.5, rounds to 5 and is drawn at 3.33, and a 0.5 unit line grows to
    // 0.67.
    shell::draw_rect(round_nearest(x * s) / s, round_nearest(y * s) / s, std::max(w, 1.0f / s),
                     std::max(h, 1.0f / s), color8(color));
}

void set_clip(const DrawState& state, const std::optional<Rect>& rect) {
    if (!rect) {
        shell::clear_scissor();
        return;
    }
    // The scissor is set in whole physical pixels, unlike the draw calls; oversized rectangles
    // saturate instead of overflowing.
    const float s = state.pixel_scale;
    shell::set_scissor(round_to_int32(rect->x * s), round_to_int32(rect->y * s),
                       round_to_int32(rect->w * s), round_to_int32(rect->h * s));
}
