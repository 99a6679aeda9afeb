#include "draw/shapes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <emmintrin.h>

#include "shell/gfx_soft.h"

namespace {

const char* const shape_vertex_source =
    "#version 100\n"
    "attribute vec3 position;\n"
    "attribute vec2 texcoord;\n"
    "attribute vec4 color0;\n"
    "varying mediump vec2 uv;\n"
    "varying lowp vec4 color;\n"
    "uniform mat4 Model;\n"
    "uniform mat4 Projection;\n"
    "void main() {\n"
    "    gl_Position = Projection * Model * vec4(position, 1.0);\n"
    "    color = color0 / 255.0;\n"
    "    uv = texcoord;\n"
    "}";

const char* const shape_fragment_source =
    "#version 100\n"
    "precision mediump float;\n"
    "varying mediump vec2 uv;\n"
    "varying lowp vec4 color;\n"
    "uniform sampler2D Texture;\n"
    "uniform vec2 u_size;     // quad size, physical px\n"
    "uniform float u_radius;  // corner radius, px\n"
    "uniform float u_stroke;  // > 0: outline of this width instead of a fill\n"
    "uniform float u_blur;    // edge softness, px (1 = plain antialiasing)\n"
    "uniform float u_checker; // > 0: composite over a checkerboard of this cell size\n"
    "uniform vec2 u_inset;    // texture is squeezed inward by this uv fraction\n"
    "void main() {\n"
    "    vec2 p = (uv - 0.5) * u_size;\n"
    "    vec2 half_size = u_size * 0.5 - (u_blur - 1.0) * 0.5;\n"
    "    vec2 q = abs(p) - (half_size - u_radius);\n"
    "    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - u_radius;\n"
    "    float a = clamp(0.5 - d / u_blur, 0.0, 1.0);\n"
    "    if (u_stroke > 0.0) a *= clamp(0.5 + d + u_stroke, 0.0, 1.0);\n"
    "    vec2 t = clamp((uv - u_inset) / (1.0 - 2.0 * u_inset), 0.002, 0.998);\n"
    "    vec4 c = texture2D(Texture, t) * color;\n"
    "    if (u_checker > 0.0) {\n"
    "        vec2 g = floor(uv * u_size / u_checker);\n"
    "        float k = mod(g.x + g.y, 2.0);\n"
    "        c = vec4(mix(mix(vec3(1.0), vec3(0.76), k), c.rgb, c.a), 1.0);\n"
    "    }\n"
    "    gl_FragColor = vec4(c.rgb, c.a * a);\n"
    "}";

// The fragment shader above in C++ for the software renderer, line for line
// the same math in float. Uniforms in declaration order: u_size (2),
// u_radius, u_stroke, u_blur, u_checker, u_inset (2). The terms that are the
// same for every pixel of a draw are computed once, as the same operations.
// std::floor, signed zero included; without the library call where the
// value fits an int.
float floor_exact(float x) {
    if (!(std::fabs(x) < 2147483520.0f)) return std::floor(x);  // also infinities and NaN
    const float t = static_cast<float>(static_cast<int>(x));
    return std::copysign(t > x ? t - 1.0f : t, x);
}

struct ShapeProgram {
    float size_x, size_y, radius, stroke, blur, checker, inset_x, inset_y;
    float edge_x, edge_y;        // half_size - u_radius
    float squeeze_x, squeeze_y;  // 1.0 - 2.0 * u_inset

    explicit ShapeProgram(const float* u)
        : size_x(u[0]), size_y(u[1]), radius(u[2]), stroke(u[3]), blur(u[4]), checker(u[5]),
          inset_x(u[6]), inset_y(u[7]) {
        const float half_x = size_x * 0.5f - (blur - 1.0f) * 0.5f;
        const float half_y = size_y * 0.5f - (blur - 1.0f) * 0.5f;
        edge_x = half_x - radius;
        edge_y = half_y - radius;
        squeeze_x = 1.0f - 2.0f * inset_x;
        squeeze_y = 1.0f - 2.0f * inset_y;
    }

    // q = abs(p) - (half_size - u_radius), one axis at a time.
    float qx(float u) const { return std::fabs((u - 0.5f) * size_x) - edge_x; }
    float qy(float v) const { return std::fabs((v - 0.5f) * size_y) - edge_y; }
    float distance(float qx, float qy) const {
        const float mx = std::max(qx, 0.0f), my = std::max(qy, 0.0f);
        return std::sqrt(mx * mx + my * my) + std::min(std::max(qx, qy), 0.0f) - radius;
    }
    float fill(float d) const { return std::clamp(0.5f - d / blur, 0.0f, 1.0f); }
    float ring(float d) const { return std::clamp(0.5f + d + stroke, 0.0f, 1.0f); }
    float coverage(float d) const {
        float a = fill(d);
        if (stroke > 0.0f) a *= ring(d);
        return a;
    }
    // The color before coverage: texture times color, over the checkerboard.
    float tex_x(float u) const { return std::clamp((u - inset_x) / squeeze_x, 0.002f, 0.998f); }
    float tex_y(float v) const { return std::clamp((v - inset_y) / squeeze_y, 0.002f, 0.998f); }
    float cell_x(float u) const { return floor_exact(u * size_x / checker); }
    float cell_y(float v) const { return floor_exact(v * size_y / checker); }
    static float board(float gx, float gy) {
        const float k = (gx + gy) - 2.0f * floor_exact((gx + gy) / 2.0f);
        return 1.0f + (0.76f - 1.0f) * k;
    }
    static shell::FragmentColor tinted(const shell::FragmentColor& t,
                                       const shell::FragmentColor& color) {
        return {t.r * color.r, t.g * color.g, t.b * color.b, t.a * color.a};
    }
    static shell::FragmentColor on_board(const shell::FragmentColor& c, float board) {
        return {board + (c.r - board) * c.a, board + (c.g - board) * c.a,
                board + (c.b - board) * c.a, 1.0f};
    }
    shell::FragmentColor paint(float u, float v, const shell::FragmentColor& color,
                               const shell::TextureSampler& texture) const {
        const shell::FragmentColor c = tinted(texture.sample(tex_x(u), tex_y(v)), color);
        return checker > 0.0f ? on_board(c, board(cell_x(u), cell_y(v))) : c;
    }
};

shell::FragmentColor shape_fragment(const shell::FragmentInput& in) {
    const ShapeProgram shape(in.uniforms);
    const float a = shape.coverage(shape.distance(shape.qx(in.u), shape.qy(in.v)));
    // Uncovered: the result's alpha is 0 whatever the color, and a pixel
    // blended with alpha 0 keeps its value.
    if (a == 0.0f) return {0.0f, 0.0f, 0.0f, 0.0f};
    const shell::FragmentColor c = shape.paint(in.u, in.v, in.color, *in.texture);
    return {c.r, c.g, c.b, c.a * a};
}

// shape.tex_x(row.u + row.du * float(first + k)) into tx[k] for k < count,
// four pixels at a time with the same operations (the clamp as max then min,
// which agree with std::clamp for anything but NaN; the caller rules NaN out).
void tex_x_row(const ShapeProgram& shape, const shell::soft::Row& row, int first, int count,
               float* tx) {
    const __m128 u = _mm_set1_ps(row.u), du = _mm_set1_ps(row.du);
    const __m128 inset = _mm_set1_ps(shape.inset_x), squeeze = _mm_set1_ps(shape.squeeze_x);
    const __m128 low = _mm_set1_ps(0.002f), high = _mm_set1_ps(0.998f);
    const __m128 steps = _mm_setr_ps(0.0f, 1.0f, 2.0f, 3.0f);
    for (int k = 0; k < count; k += 4) {
        const __m128 index = _mm_add_ps(_mm_set1_ps(static_cast<float>(first + k)), steps);
        const __m128 at = _mm_add_ps(u, _mm_mul_ps(du, index));
        const __m128 t = _mm_div_ps(_mm_sub_ps(at, inset), squeeze);
        _mm_store_ps(tx + k, _mm_min_ps(_mm_max_ps(t, low), high));
    }
}

// The pixels [first, end) of an upright quad's row where the coverage is 1:
// each gets its color times 1. A texture one texel wide gives the same sample
// all along the row, and with a flat color the checkerboard then gives one of
// two colors, the same over a whole cell.
void fill_run(const ShapeProgram& shape, const shell::soft::Row& row, float v, int first, int end) {
    const shell::TextureSampler& texture = *row.texture;
    uint8_t* const pixels = row.pixels;
    const auto u_at = [&row](int i) { return row.u + row.du * static_cast<float>(i); };
    const bool checker = shape.checker > 0.0f;
    const float ty = shape.tex_y(v);
    const float gy = checker ? shape.cell_y(v) : 0.0f;
    const bool constant_texture =
        texture.width == 1 || !texture.rgba || texture.width <= 0 || texture.height <= 0;
    if (constant_texture && row.flat_color) {
        const shell::FragmentColor c = shape.tinted(texture.sample(shape.tex_x(u_at(first)), ty), row.color);
        if (!checker) {
            shell::soft::blend_run(pixels + first * 4, end - first, {c.r, c.g, c.b, c.a * 1.0f}, true);
            return;
        }
        for (int i = first; i < end;) {
            const float gx = shape.cell_x(u_at(i));
            int next = i + 1;
            while (next < end && shape.cell_x(u_at(next)) == gx) ++next;
            const shell::FragmentColor b = shape.on_board(c, shape.board(gx, gy));
            shell::soft::blend_run(pixels + i * 4, next - i, {b.r, b.g, b.b, b.a * 1.0f}, true);
            i = next;
        }
        return;
    }
    constexpr int chunk = 64;
    alignas(16) float tx[chunk];
    shell::FragmentColor colors[chunk];
    for (int i = first; i < end; i += chunk) {
        const int n = std::min(chunk, end - i);
        tex_x_row(shape, row, i, n, tx);
        shell::soft::sample_row(texture, tx, ty, n, colors);
        for (int k = 0; k < n; ++k) {
            shell::FragmentColor color = row.color;
            if (!row.flat_color) {
                const float f = static_cast<float>(i + k);
                color = {row.color.r + row.dcolor.r * f, row.color.g + row.dcolor.g * f,
                         row.color.b + row.dcolor.b * f, row.color.a + row.dcolor.a * f};
            }
            shell::FragmentColor c = shape.tinted(colors[k], color);
            if (checker) c = shape.on_board(c, shape.board(shape.cell_x(u_at(i + k)), gy));
            colors[k] = {c.r, c.g, c.b, c.a * 1.0f};
        }
        shell::soft::blend_row(pixels + i * 4, colors, n, true);
    }
}

// shape_fragment over a span of a row, blended. Along a row of an upright
// quad v is constant and u moves one way, so |p.x| falls and then rises, and
// the distance, which grows with |p.x| (every step of it is monotonic in
// float too), falls and then rises: the pixels whose fill coverage is exactly
// 1 form one run, and so do those where an outline's inner edge leaves
// nothing. Only the pixels outside that run are evaluated one by one; inside
// it the coverage is known without computing it.
void shape_row(const shell::soft::Row& row) {
    const ShapeProgram shape(row.uniforms);
    const shell::TextureSampler& texture = *row.texture;
    const int count = row.count;
    uint8_t* const pixels = row.pixels;
    const auto u_at = [&row](int i) { return row.u + row.du * static_cast<float>(i); };
    const auto color_at = [&row](int i) -> shell::FragmentColor {
        if (row.flat_color) return row.color;
        const float k = static_cast<float>(i);
        return {row.color.r + row.dcolor.r * k, row.color.g + row.dcolor.g * k,
                row.color.b + row.dcolor.b * k, row.color.a + row.dcolor.a * k};
    };
    const float* u = row.uniforms;
    bool finite = std::isfinite(row.u) && std::isfinite(row.du) && std::isfinite(row.v);
    for (int i = 0; i < 8; ++i) finite = finite && std::isfinite(u[i]);
    if (row.dv != 0.0f || !row.alpha_blend || !finite || !(shape.blur > 0.0f) ||
        shape.squeeze_x == 0.0f || shape.squeeze_y == 0.0f) {
        shell::FragmentInput in;
        in.uniforms = row.uniforms;
        in.texture = row.texture;
        for (int i = 0; i < count; ++i) {
            in.u = u_at(i);
            in.v = row.v + row.dv * static_cast<float>(i);
            in.color = color_at(i);
            shell::soft::blend_pixel(pixels + i * 4, shape_fragment(in), row.alpha_blend);
        }
        return;
    }
    const float v = row.v + row.dv * 0.0f;  // every pixel's v
    const float qy = shape.qy(v);
    const auto distance_at = [&](int i) { return shape.distance(shape.qx(u_at(i)), qy); };
    const auto shade = [&](int i, float a) {
        if (a == 0.0f) return;
        const shell::FragmentColor c = shape.paint(u_at(i), v, color_at(i), texture);
        shell::soft::blend_pixel(pixels + i * 4, {c.r, c.g, c.b, c.a * a}, true);
    };
    // From both ends inward up to the run.
    const bool outline = shape.stroke > 0.0f;
    const auto in_run = [&](float d) { return outline ? shape.ring(d) == 0.0f : shape.fill(d) == 1.0f; };
    int first = 0;
    for (; first < count; ++first) {
        const float d = distance_at(first);
        if (in_run(d)) break;
        shade(first, shape.coverage(d));
    }
    if (first == count) return;
    int last = count - 1;
    for (; last > first; --last) {
        const float d = distance_at(last);
        if (in_run(d)) break;
        shade(last, shape.coverage(d));
    }
    if (outline) return;  // coverage 0 inside the outline
    fill_run(shape, row, v, first, last + 1);
}

constexpr float pill_end_inset = 2.75f;  // design units kept free at each end of a pill
constexpr float segment_angle_bias = 0.000001f;  // keeps horizontal segments on the rotated path
constexpr float panel_radius = 5.0f;

shell::Color8 color8(const Rgba& c) { return shell::to_color8(c.r, c.g, c.b, c.a); }

// Round half away from zero, saturated to the 32-bit range; NaN gives 0.
int32_t round_to_int32(float value) {
    if (std::isnan(value)) return 0;
    const double rounded = std::round(static_cast<double>(value));
    if (rounded >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (rounded <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(rounded);
}

void draw_rotated_quad(const Rect& rect, float angle, shell::Color8 color) {
    const float cx = rect.x + rect.w * 0.5f;
    const float cy = rect.y + rect.h * 0.5f;
    const float cos_a = std::cos(angle);
    const float sin_a = std::sin(angle);
    // Corner fractions of (w, h) before rotation; u runs along the local y axis.
    const float corners[4][2] = {{-0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}};
    const float uvs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    shell::Vertex vertices[4];
    for (int i = 0; i < 4; ++i) {
        const float lx = corners[i][0] * rect.w;
        const float ly = corners[i][1] * rect.h;
        vertices[i].x = cx + lx * cos_a - ly * sin_a;
        vertices[i].y = cy + lx * sin_a + ly * cos_a;
        vertices[i].u = uvs[i][0];
        vertices[i].v = uvs[i][1];
        vertices[i].color = color;
    }
    static const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    shell::draw_triangles(vertices, 4, indices, 6);
}

}  // namespace

shell::FragmentProgram shape_fragment_program() { return shape_fragment; }

void register_shape_row_program() { shell::soft::set_row_program(shape_fragment, shape_row); }

bool create_shape_material(shell::Material* out, std::string* error) {
    const std::vector<shell::UniformDesc> uniforms = {
        {"u_size", 2}, {"u_radius", 1}, {"u_stroke", 1},
        {"u_blur", 1}, {"u_checker", 1}, {"u_inset", 2},
    };
    std::string layer_error;
    register_shape_row_program();
    if (shell::create_material(shape_vertex_source, shape_fragment_source, shape_fragment,
                               uniforms, shell::PipelineDesc{true}, out, &layer_error))
        return true;
    if (error) *error = "shape shader: " + layer_error;
    return false;
}

void draw_shape(const DrawState& state, const Rect& rect, const ShapeStyle& style,
                const Rgba& color) {
    const float s = state.pixel_scale;
    const shell::Material material = state.shape_material;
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
    stroke_round_rect(state, rect, radius, 1.0f / state.pixel_scale, color);
}

void panel_round_rect(const DrawState& state, const Rect& rect, const Rgba& fill,
                      const Rgba& outline) {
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
    const float length = std::sqrt(dx * dx + dy * dy) + width;
    const Rect rect{(x0 + x1) * 0.5f - length * 0.5f, (y0 + y1) * 0.5f - width * 0.5f, length,
                    width};
    ShapeStyle style;
    style.radius = width * 0.5f;
    style.angle = std::atan2(dy, dx) + segment_angle_bias;
    draw_shape(state, rect, style, color);
}

void draw_ring(const DrawState& state, float cx, float cy, float radius, float width,
               const Rgba& color) {
    stroke_round_rect(state, {cx - radius, cy - radius, 2 * radius, 2 * radius}, radius, width,
                      color);
}

void draw_check_mark(const DrawState& state, float cx, float cy, const Rgba& color) {
    constexpr float width = 1.6f;
    draw_segment(state, cx - 5, cy, cx - 1.5f, cy + 3.5f, width, color);
    draw_segment(state, cx - 1.5f, cy + 3.5f, cx + 5, cy - 3.5f, width, color);
}

void draw_copy_icon(const DrawState& state, float cx, float cy, const Rgba& line,
                    const Rgba& backdrop) {
    constexpr float page_radius = 2.0f;
    constexpr float line_width = 1.2f;
    stroke_round_rect(state, {cx - 2, cy - 5.5f, 7.5f, 8.5f}, page_radius, line_width, line);
    fill_round_rect(state, {cx - 6.5f, cy - 4, 8.5f, 9.5f}, 2.5f, backdrop);
    stroke_round_rect(state, {cx - 5.5f, cy - 3, 7.5f, 8.5f}, page_radius, line_width, line);
}

void draw_knob(const DrawState& state, float cx, float cy, float w, float h, const Rgba& color) {
    constexpr float inner_margin = 1.3f;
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
    shell::draw_rect(std::round(x * s) / s, std::round(y * s) / s, std::max(w, 1.0f / s),
                     std::max(h, 1.0f / s), color8(color));
}

void set_clip(const DrawState& state, const std::optional<Rect>& rect) {
    if (!rect) {
        shell::clear_scissor();
        return;
    }
    const float s = state.pixel_scale;
    shell::set_scissor(round_to_int32(rect->x * s), round_to_int32(rect->y * s),
                       round_to_int32(rect->w * s), round_to_int32(rect->h * s));
}
