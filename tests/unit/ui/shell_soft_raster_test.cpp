#include "shell/raster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "shell/shape_shader.h"

namespace {

using shell::Color8;
using shell::Vertex;
using shell::soft::PixelOrder;

// Pixels with red and blue swapped: RGBA bytes to blue-first ones and back.
std::vector<uint8_t> swap_red_blue(std::vector<uint8_t> pixels) {
    for (size_t i = 0; i + 3 < pixels.size(); i += 4) std::swap(pixels[i], pixels[i + 2]);
    return pixels;
}

constexpr int size = 24;

// Black target; the camera maps design units one to one onto pixels.
struct Canvas {
    std::vector<uint8_t> rgba = std::vector<uint8_t>(size * size * 4, 0);

    shell::soft::Target target() { return {rgba.data(), size, size}; }
    int red(int x, int y) const { return rgba[(static_cast<size_t>(y) * size + x) * 4]; }
};

shell::Camera pixel_camera() {
    return {2.0f / size, -2.0f / size, -1.0f, 1.0f};
}

const uint16_t quad_indices[6] = {0, 1, 2, 0, 2, 3};

// Four vertices as two triangles under the camera; the caller sets the rest.
shell::soft::Draw quad_draw(const Vertex* quad, const shell::Camera& camera) {
    shell::soft::Draw draw;
    draw.vertices = quad;
    draw.vertex_count = 4;
    draw.indices = quad_indices;
    draw.index_count = 6;
    draw.camera = camera;
    return draw;
}

void draw_quad(Canvas& canvas, float x0, float y0, float x1, float y1, Color8 color,
               shell::Scissor scissor = {}) {
    const Vertex quad[4] = {{x0, y0, 0, 0, 0, color},
                            {x1, y0, 0, 1, 0, color},
                            {x1, y1, 0, 1, 1, color},
                            {x0, y1, 0, 0, 1, color}};
    shell::soft::Draw draw = quad_draw(quad, pixel_camera());
    draw.scissor = scissor;
    draw.white_texture = true;
    draw.texture = {nullptr, 1, 1};
    shell::soft::draw(canvas.target(), draw);
}

struct QuadCase {
    const char* name;
    float x0, y0, x1, y1;
};

// Half-transparent white over black: a pixel drawn once reads 128, one
// drawn by both triangles would read 191. Pixels count as covered when their
// centre lies inside, or on the left or bottom edge (as GL draws into a
// window): left and bottom edges are inclusive, right and top ones exclusive.
TEST(SoftRaster, AQuadOfTwoTrianglesCoversEachPixelOnce) {
    const QuadCase cases[] = {
        {"whole pixels", 2, 3, 12, 9},
        {"edges through pixel centres", 2.5f, 3.5f, 12.5f, 9.5f},
        {"square, diagonal through centres", 4, 4, 14, 14},
        {"square on centres", 4.5f, 4.5f, 14.5f, 14.5f},
        {"fractions", 1.3f, 2.7f, 20.1f, 11.9f},
        {"thinner than a pixel", 3.2f, 5.1f, 3.7f, 18},
    };
    for (const QuadCase& c : cases) {
        Canvas canvas;
        draw_quad(canvas, c.x0, c.y0, c.x1, c.y1, {255, 255, 255, 128});
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const float cx = x + 0.5f, cy = y + 0.5f;
                const bool inside = cx >= c.x0 && cx < c.x1 && cy > c.y0 && cy <= c.y1;
                ASSERT_EQ(canvas.red(x, y), inside ? 128 : 0) << c.name << " at " << x << "," << y;
            }
        }
    }
}

// A fan of triangles around a centre that sits on a pixel centre: the
// shared edges run at many angles, yet no pixel is blended twice and no
// pixel well inside the polygon is missed.
TEST(SoftRaster, AFanOfTrianglesLeavesNoGapAndNoOverlap) {
    constexpr int sides = 7;
    constexpr float cx = 12.5f, cy = 11.5f, radius = 10;
    std::vector<Vertex> vertices{{cx, cy, 0, 0, 0, {255, 255, 255, 128}}};
    for (int i = 0; i < sides; ++i) {
        const float angle = 6.2831853f * i / sides + 0.3f;
        vertices.push_back(
            {cx + radius * std::cos(angle), cy + radius * std::sin(angle), 0, 0, 0, {255, 255, 255, 128}});
    }
    std::vector<uint16_t> indices;
    for (int i = 0; i < sides; ++i) {
        indices.push_back(0);
        indices.push_back(static_cast<uint16_t>(1 + i));
        indices.push_back(static_cast<uint16_t>(1 + (i + 1) % sides));
    }
    Canvas canvas;
    shell::soft::Draw draw;
    draw.vertices = vertices.data();
    draw.vertex_count = static_cast<uint32_t>(vertices.size());
    draw.indices = indices.data();
    draw.index_count = static_cast<uint32_t>(indices.size());
    draw.camera = pixel_camera();
    draw.white_texture = true;
    shell::soft::draw(canvas.target(), draw);
    // The inscribed circle of the heptagon has radius r cos(pi / 7).
    const float inner = radius * std::cos(3.14159265f / sides) - 0.75f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const int v = canvas.red(x, y);
            ASSERT_TRUE(v == 0 || v == 128) << x << "," << y << ": " << v;
            if (std::hypot(x + 0.5f - cx, y + 0.5f - cy) < inner) {
                ASSERT_EQ(v, 128) << "gap at " << x << "," << y;
            }
        }
    }
}

// Single triangles of every slope, some reaching off the canvas above and to
// the left, with vertices on pixel centres, drawn whole and from a limit that
// starts part way down: each pixel is covered exactly when its centre passes
// the edge functions of the snapped vertices (1/256 pixel) with the top-left
// rule, worked out here pixel by pixel.
TEST(SoftRaster, TrianglesCoverThePixelsTheirEdgesHold) {
    struct TriangleCase {
        const char* name;
        float x[3], y[3];
    };
    const TriangleCase cases[] = {
        {"steep", {3.3f, 5.1f, 4.2f}, {0.7f, 22.9f, 22.1f}},
        {"shallow", {0.2f, 23.8f, 23.1f}, {3.4f, 5.3f, 9.9f}},
        {"off the top left", {-30.7f, 17.3f, 6.1f}, {-41.2f, 4.4f, 20.6f}},
        {"vertices on centres", {2.5f, 20.5f, 7.5f}, {1.5f, 9.5f, 21.5f}},
        {"clockwise", {2.1f, 7.9f, 21.6f}, {2.2f, 20.7f, 5.3f}},
        {"sliver", {1.1f, 22.9f, 22.95f}, {11.05f, 11.4f, 11.9f}},
        {"far off, crossing", {-900.3f, 1000.6f, 12.2f}, {-700.1f, 400.9f, 23.7f}},
        {"upright edges on centres", {2.5f, 20.5f, 2.5f}, {1.5f, 1.5f, 21.5f}},
        {"upright edges, other corner", {20.5f, 20.5f, 3.2f}, {2.5f, 19.5f, 19.5f}},
        {"upright edges off the top left", {-10.5f, 15.7f, -10.5f}, {-8.5f, -8.5f, 15.3f}},
    };
    const auto snap = [](float v) { return std::llround(static_cast<double>(v) * 256); };
    for (const TriangleCase& c : cases) {
        int64_t px[3], py[3];
        for (int i = 0; i < 3; ++i) px[i] = snap(c.x[i]), py[i] = snap(c.y[i]);
        int64_t area = (px[1] - px[0]) * (py[2] - py[0]) - (py[1] - py[0]) * (px[2] - px[0]);
        if (area < 0) std::swap(px[1], px[2]), std::swap(py[1], py[2]);
        const auto covered = [&](int x, int y) {
            const int64_t cx = int64_t{x} * 256 + 128, cy = int64_t{y} * 256 + 128;
            for (int i = 0; i < 3; ++i) {
                const int j = (i + 1) % 3;
                const int64_t dx = px[j] - px[i], dy = py[j] - py[i];
                const int64_t e = dx * (cy - py[i]) - dy * (cx - px[i]);
                const bool inclusive = (dy == 0 && dx < 0) || dy < 0;  // left or bottom
                if (e < 0 || (e == 0 && !inclusive)) return false;
            }
            return true;
        };
        for (const int limit_y : {0, 7}) {
            const Color8 white{255, 255, 255, 255};
            const Vertex vertices[3] = {{c.x[0], c.y[0], 0, 0, 0, white},
                                        {c.x[1], c.y[1], 0, 0, 0, white},
                                        {c.x[2], c.y[2], 0, 0, 0, white}};
            const uint16_t indices[3] = {0, 1, 2};
            shell::soft::Draw draw;
            draw.vertices = vertices;
            draw.vertex_count = 3;
            draw.indices = indices;
            draw.index_count = 3;
            draw.camera = pixel_camera();
            draw.white_texture = true;
            draw.limit = {0, limit_y, size, size};
            Canvas canvas;
            shell::soft::draw(canvas.target(), draw);
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x)
                    ASSERT_EQ(canvas.red(x, y), y >= limit_y && covered(x, y) ? 255 : 0)
                        << c.name << " from row " << limit_y << " at " << x << "," << y;
        }
    }
}

struct ScissorCase {
    const char* name;
    shell::Scissor scissor;
    int x0, y0, x1, y1;  // pixels expected drawn, half-open
};

TEST(SoftRaster, ScissorLimitsDrawingToItsPixels) {
    const ScissorCase cases[] = {
        {"inside", {true, 3, 5, 7, 4}, 3, 5, 10, 9},
        {"over the right and bottom edges", {true, 20, 18, 30, 30}, 20, 18, size, size},
        {"from negative coordinates", {true, -5, -2, 8, 6}, 0, 0, 3, 4},
        {"empty", {true, 4, 4, 0, 6}, 0, 0, 0, 0},
        {"disabled", {false, 4, 4, 1, 1}, 0, 0, size, size},
    };
    for (const ScissorCase& c : cases) {
        Canvas canvas;
        draw_quad(canvas, -3, -3, size + 3, size + 3, {255, 255, 255, 255}, c.scissor);
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const bool inside = x >= c.x0 && x < c.x1 && y >= c.y0 && y < c.y1;
                ASSERT_EQ(canvas.red(x, y), inside ? 255 : 0) << c.name << " at " << x << "," << y;
            }
        }
    }
}

struct SampleCase {
    const char* name;
    float u, v;
    float expected;  // red, 0..255
};

// Texel centres at (i + 0.5) / size; beyond the outer centres the edge
// texel is repeated (clamp to edge), between them values blend linearly.
TEST(SoftRaster, BilinearSamplingClampsAtTheEdges) {
    // 4 x 2 texels, red 0, 60, 120, 240 in the top row and 255 in the bottom row.
    std::vector<uint8_t> texels(4 * 2 * 4, 255);
    const uint8_t top[4] = {0, 60, 120, 240};
    for (int i = 0; i < 4; ++i) texels[i * 4] = top[i];
    const shell::TextureSampler sampler{texels.data(), 4, 2};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const SampleCase cases[] = {
        {"first texel centre", 0.125f, 0.25f, 0},
        {"left edge", 0.0f, 0.25f, 0},
        {"far left", -3.0f, 0.25f, 0},
        {"between texels 1 and 2", 0.5f, 0.25f, 90},
        {"quarter past texel 2", 0.6875f, 0.25f, 150},
        {"last texel centre", 0.875f, 0.25f, 240},
        {"right edge", 1.0f, 0.25f, 240},
        {"far right", 7.0f, 0.25f, 240},
        {"between the rows", 0.125f, 0.5f, 127.5f},
        {"below the bottom row", 0.125f, 1.5f, 255},
        {"above the top row", 0.875f, -1.0f, 240},
    };
    for (const SampleCase& c : cases) {
        const shell::FragmentColor got = sampler.sample(c.u, c.v);
        EXPECT_NEAR(got.r * 255.0f, c.expected, 0.01f) << c.name;
        EXPECT_FLOAT_EQ(got.a, 1.0f) << c.name;
    }
    const shell::FragmentColor odd = sampler.sample(nan, nan);
    EXPECT_TRUE(odd.r >= 0.0f && odd.r <= 1.0f) << "NaN coordinates give a texel";
}


// --- fast paths against the per-pixel path -----------------------------------

namespace fast_paths {

constexpr int canvas_w = 64, canvas_h = 48;

// The canvas of most cases; long runs need a wider one.
struct CanvasSize {
    int w = canvas_w, h = canvas_h;
};

// A deterministic stream of numbers for backgrounds, texels and case sweeps.
struct Lcg {
    uint32_t state;
    uint32_t next() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    float unit() { return static_cast<float>(next() % 10000) / 10000.0f; }  // [0, 1)
};

// Every pixel different, so that a blend reads back what it mixed with.
std::vector<uint8_t> busy_background(uint32_t seed, CanvasSize size = {}) {
    std::vector<uint8_t> rgba(static_cast<size_t>(size.w) * size.h * 4);
    Lcg lcg{seed};
    for (uint8_t& byte : rgba) byte = static_cast<uint8_t>(lcg.next());
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return rgba;
}

std::vector<uint8_t> texels(int width, int height, uint32_t seed, bool translucent) {
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    Lcg lcg{seed};
    for (uint8_t& byte : rgba) byte = static_cast<uint8_t>(lcg.next());
    if (!translucent)
        for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return rgba;
}

// Draws the same thing twice, once through the fast paths and once pixel by
// pixel, onto the same background; both ways again into blue-first pixels,
// which must hold the same bytes with red and blue swapped; then through the
// fast paths limited to a few rectangles, which must write the same bytes
// inside them and none outside. Returns the index of the first differing
// byte, or -1.
long first_difference(shell::soft::Draw draw, uint32_t seed, CanvasSize size = {}) {
    const std::vector<uint8_t> background = busy_background(seed, size);
    std::vector<uint8_t> fast = background, slow = background;
    draw.per_pixel = false;
    shell::soft::draw({fast.data(), size.w, size.h}, draw);
    draw.per_pixel = true;
    shell::soft::draw({slow.data(), size.w, size.h}, draw);
    for (size_t i = 0; i < fast.size(); ++i)
        if (fast[i] != slow[i]) return static_cast<long>(i);
    for (const bool per_pixel : {false, true}) {
        std::vector<uint8_t> bgra = swap_red_blue(background);
        draw.per_pixel = per_pixel;
        shell::soft::draw({bgra.data(), size.w, size.h, PixelOrder::bgra}, draw);
        bgra = swap_red_blue(bgra);
        for (size_t i = 0; i < fast.size(); ++i)
            if (bgra[i] != fast[i]) return static_cast<long>(i);
    }
    draw.per_pixel = false;
    const shell::PixelRect limits[] = {{13, 7, 41, 29}, {0, 20, 5, 48}, {30, 0, 64, 1}, {-4, -4, 70, 60}};
    for (const shell::PixelRect& limit : limits) {
        std::vector<uint8_t> limited = background;
        draw.limit = limit;
        shell::soft::draw({limited.data(), size.w, size.h}, draw);
        for (size_t i = 0; i < limited.size(); ++i) {
            const int x = static_cast<int>(i / 4 % size.w), y = static_cast<int>(i / 4 / size.w);
            const bool inside = x >= limit.x0 && x < limit.x1 && y >= limit.y0 && y < limit.y1;
            if (limited[i] != (inside ? fast[i] : background[i])) return static_cast<long>(i);
        }
    }
    return -1;
}

std::string where(long index, CanvasSize size = {}) {
    if (index < 0) return "same";
    const long pixel = index / 4;
    return "pixel " + std::to_string(pixel % size.w) + "," + std::to_string(pixel / size.w) +
           " channel " + std::to_string(index % 4);
}

shell::Camera canvas_camera() { return {2.0f / canvas_w, -2.0f / canvas_h, -1.0f, 1.0f}; }

struct ShapeCase {
    float x, y, w, h;
    float radius, stroke, blur, checker;  // as draw_shape takes them, before scaling
    float inset_x, inset_y;
    float angle;                    // radians; the quad turns and u runs along its height
    int texture_w, texture_h;       // 1 x 1: the white texture
    bool translucent_texels;
    Color8 color, second_color;     // second_color on the right-hand vertices
    float scale;
    bool mirrored = false;  // u runs from 1 on the left to 0 on the right
};

std::string describe(const ShapeCase& c) {
    char text[320];
    std::snprintf(text, sizeof text,
                  "rect %g,%g %gx%g radius %g stroke %g blur %g checker %g inset %g,%g angle %g "
                  "texture %dx%d%s color %d,%d,%d,%d / %d,%d,%d,%d scale %g%s",
                  c.x, c.y, c.w, c.h, c.radius, c.stroke, c.blur, c.checker, c.inset_x, c.inset_y,
                  c.angle, c.texture_w, c.texture_h, c.translucent_texels ? " translucent" : "",
                  c.color.r, c.color.g, c.color.b, c.color.a, c.second_color.r, c.second_color.g,
                  c.second_color.b, c.second_color.a, c.scale, c.mirrored ? " mirrored" : "");
    return text;
}

// The shape the way draw_shape sets it up: uniforms in physical pixels, the
// quad in design units under a camera of `scale` pixels per unit; `image`
// replaces the case's random texels.
long shape_difference(const ShapeCase& c, uint32_t seed, shell::Scissor scissor = {},
                      const std::vector<uint8_t>* image_of_case = nullptr, CanvasSize size = {}) {
    const float s = c.scale;
    const float uniforms[8] = {
        (c.angle != 0 ? c.h : c.w) * s, (c.angle != 0 ? c.w : c.h) * s,
        std::min(c.radius, std::min(c.w, c.h) * 0.5f) * s,
        c.stroke > 0 ? std::max(c.stroke * s, 1.0f) : 0.0f,
        std::max(c.blur * s, 1.0f), c.checker * s, c.inset_x, c.inset_y};
    Vertex quad[4];
    if (c.angle == 0) {
        const float left = c.mirrored ? 1.0f : 0.0f, right = 1.0f - left;
        const Vertex upright[4] = {{c.x, c.y, 0, left, 0, c.color},
                                   {c.x + c.w, c.y, 0, right, 0, c.second_color},
                                   {c.x + c.w, c.y + c.h, 0, right, 1, c.second_color},
                                   {c.x, c.y + c.h, 0, left, 1, c.color}};
        std::copy(upright, upright + 4, quad);
    } else {
        const float cx = c.x + c.w * 0.5f, cy = c.y + c.h * 0.5f;
        const float corners[4][2] = {{-0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}};
        const float uvs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int i = 0; i < 4; ++i) {
            const float lx = corners[i][0] * c.w, ly = corners[i][1] * c.h;
            quad[i] = {cx + lx * std::cos(c.angle) - ly * std::sin(c.angle),
                       cy + lx * std::sin(c.angle) + ly * std::cos(c.angle), 0, uvs[i][0], uvs[i][1],
                       i < 2 ? c.color : c.second_color};
        }
    }
    const bool white = c.texture_w == 1 && c.texture_h == 1;
    const std::vector<uint8_t> image =
        image_of_case ? *image_of_case
        : white       ? std::vector<uint8_t>{255, 255, 255, 255}
                      : texels(c.texture_w, c.texture_h, seed * 7 + 1, c.translucent_texels);
    shell::soft::Draw draw = quad_draw(quad, {2.0f * s / size.w, -2.0f * s / size.h, -1.0f, 1.0f});
    draw.scissor = scissor;
    draw.program = shell::shape_fragment;
    draw.uniforms = uniforms;
    draw.texture = {image.data(), c.texture_w, c.texture_h};
    draw.white_texture = white;
    return first_difference(draw, seed, size);
}

class SoftFastPaths : public ::testing::Test {
protected:
    void SetUp() override {
        shell::soft::set_row_program(shell::shape_fragment, shell::soft::shape_row,
                                     shell::soft::shape_pair, shell::soft::shape_terms);
    }
};

const Color8 blue{36, 156, 242, 255};
const Color8 glass{255, 255, 255, 20};
const Color8 half_red{230, 40, 30, 128};
const Color8 clear_white{255, 255, 255, 0};
const Color8 white{255, 255, 255, 255};

// Shapes as the window draws them and their awkward relatives: the row form
// skips the uncovered and fills the fully covered runs, and must still give
// the bytes the shape program gives pixel by pixel.
TEST_F(SoftFastPaths, ShapesMatchThePerPixelProgram) {
    const ShapeCase cases[] = {
        // fills: square corners, rounded, circles, pills, thin bars
        {4, 3, 50, 40, 0, 0, 0, 0, 0, 0, 0, 1, 1, false, blue, blue, 1},
        {4.3f, 3.7f, 50.2f, 39.9f, 6, 0, 0, 0, 0, 0, 0, 1, 1, false, blue, blue, 1},
        {10, 5, 30, 30, 50, 0, 0, 0, 0, 0, 0, 1, 1, false, half_red, half_red, 1},
        {2, 20, 58, 5, 2.5f, 0, 0, 0, 0, 0, 0, 1, 1, false, white, white, 1},
        {5.5f, 10.25f, 0.6f, 25, 0.3f, 0, 0, 0, 0, 0, 0, 1, 1, false, white, white, 1},
        {-10, -8, 90, 70, 12, 0, 0, 0, 0, 0, 0, 1, 1, false, half_red, half_red, 1},
        // outlines: hairlines, rings, thick strokes
        {4, 3, 50, 40, 6, 1, 0, 0, 0, 0, 0, 1, 1, false, glass, glass, 1},
        {4.5f, 3.5f, 40, 40, 20, 2.75f, 0, 0, 0, 0, 0, 1, 1, false, white, white, 1},
        {3, 4, 56, 38, 5, 12, 0, 0, 0, 0, 0, 1, 1, false, half_red, half_red, 1},
        {10, 10, 20, 8, 4, 0.5f, 0, 0, 0, 0, 0, 1, 1, false, white, white, 2},
        // soft edges
        {6, 6, 44, 30, 8, 0, 4, 0, 0, 0, 0, 1, 1, false, blue, blue, 1},
        {6.2f, 5.9f, 30, 30, 15, 3, 2.5f, 0, 0, 0, 0, 1, 1, false, half_red, half_red, 1},
        // checkerboards under opaque, translucent and clear colors
        {2, 2, 60, 44, 5, 0, 0, 6, 0, 0, 0, 1, 1, false, blue, blue, 1},
        {2.3f, 2.6f, 28, 22, 0.5f, 0, 0, 2, 0, 0, 0, 1, 1, false, half_red, half_red, 2},
        {1, 1, 60, 40, 3, 0, 0, 4, 0, 0, 0, 1, 1, false, clear_white, clear_white, 1},
        // textures: one texel wide, one texel high, both ways, with inset
        {4, 3, 50, 40, 6, 0, 0, 0, 0, 0, 0, 1, 37, false, white, white, 1},
        {4, 3, 50, 40, 6, 0, 0, 0, 0, 0, 0, 41, 1, false, white, white, 1},
        {4.4f, 3.1f, 50, 40, 6, 0, 0, 0, 0, 0, 0, 60, 45, false, white, white, 1},
        {4, 3, 50, 40, 6, 0, 0, 0, 0, 0, 0, 23, 70, true, white, white, 1},
        {6, 18, 52, 12, 6, 0, 0, 4, 0.053f, 0, 0, 144, 1, false, white, white, 1},
        {20, 2, 12, 44, 6, 0, 0, 4, 0, 0.06f, 0, 1, 256, false, blue, blue, 1},
        {20, 2, 12, 44, 6, 0, 0, 0, 0.2f, 0.3f, 0, 17, 19, true, half_red, half_red, 1},
        // colors that change across the quad
        {4, 3, 50, 40, 6, 0, 0, 0, 0, 0, 0, 1, 1, false, blue, half_red, 1},
        {4, 3, 50, 40, 6, 0, 0, 3, 0, 0, 0, 31, 1, false, glass, white, 1},
        // turned quads (segments) take the general path
        {10, 20, 40, 4, 2, 0, 0, 0, 0, 0, 0.7f, 1, 1, false, white, white, 1},
        {10, 20, 40, 4, 2, 0, 0, 0, 0, 0, 1.5707973f, 1, 1, false, half_red, half_red, 1},
        {10, 20, 40, 4, 2, 0, 0, 0, 0, 0, 0.000001f, 1, 1, false, white, white, 1},
    };
    uint32_t seed = 1;
    for (const ShapeCase& c : cases) {
        const long diff = shape_difference(c, ++seed);
        EXPECT_EQ(diff, -1) << describe(c) << ": " << where(diff);
    }
}

// A texture of one texel, or of none, gives the same color wherever it is
// sampled, and the row form samples it once for the whole draw: tinted
// texels and a texture without texels must still give the program's bytes.
TEST_F(SoftFastPaths, OneColorTexturesMatchThePerPixelProgram) {
    struct TexelCase {
        const char* name;
        std::vector<uint8_t> texels;
        int width, height;
    };
    const TexelCase texel_cases[] = {
        {"opaque texel", {40, 200, 90, 255}, 1, 1},
        {"translucent texel", {250, 120, 10, 77}, 1, 1},
        {"no texels", {}, 0, 0},
    };
    const ShapeCase shapes[] = {
        {4.3f, 3.7f, 50.2f, 39.9f, 6, 0, 0, 0, 0, 0, 0, 1, 1, false, blue, blue, 1},
        {4, 3, 50, 40, 6, 1, 0, 0, 0, 0, 0, 1, 1, false, half_red, half_red, 1},
        {2, 2, 60, 44, 5, 0, 0, 6, 0, 0, 0, 1, 1, false, half_red, blue, 1},
    };
    uint32_t seed = 500;
    for (const TexelCase& t : texel_cases) {
        for (ShapeCase c : shapes) {
            c.texture_w = t.width;
            c.texture_h = t.height;
            const long diff = shape_difference(c, ++seed, {}, &t.texels);
            EXPECT_EQ(diff, -1) << t.name << ", " << describe(c) << ": " << where(diff);
        }
    }
}

// Rows cut by a scissor start and end inside the covered run or inside the
// uncovered middle of an outline.
TEST_F(SoftFastPaths, ShapesCutByAScissorMatchThePerPixelProgram) {
    const ShapeCase shapes[] = {
        {4.3f, 3.7f, 50.2f, 39.9f, 9, 0, 0, 0, 0, 0, 0, 1, 1, false, half_red, half_red, 1},
        {4.3f, 3.7f, 50.2f, 39.9f, 9, 1.5f, 0, 0, 0, 0, 0, 1, 1, false, white, white, 1},
        {4.3f, 3.7f, 50.2f, 39.9f, 9, 0, 0, 5, 0, 0, 0, 41, 1, false, white, white, 1},
    };
    const shell::Scissor scissors[] = {
        {true, 10, 5, 30, 30}, {true, 0, 20, 7, 9}, {true, 50, 0, 14, 48}, {true, 6, 4, 1, 40}};
    uint32_t seed = 100;
    for (const ShapeCase& c : shapes) {
        for (const shell::Scissor& scissor : scissors) {
            const long diff = shape_difference(c, ++seed, scissor);
            EXPECT_EQ(diff, -1) << describe(c) << " scissor " << scissor.x << "," << scissor.y
                                << " " << scissor.w << "x" << scissor.h << ": " << where(diff);
        }
    }
}

// A sweep over sizes, radii, outlines, softness, checkerboards, textures and
// fractional positions, many more combinations than the table above.
TEST_F(SoftFastPaths, ShapeSweepMatchesThePerPixelProgram) {
    const float radii[] = {0, 0.5f, 2, 7, 100};
    const float strokes[] = {0, 0, 1, 2.75f};
    const float blurs[] = {0, 0, 1.5f, 5};
    const float checkers[] = {0, 0, 0, 2, 6};
    const int textures[][2] = {{1, 1}, {1, 1}, {1, 33}, {50, 1}, {13, 9}};
    const Color8 colors[] = {blue, glass, half_red, clear_white, white};
    const float scales[] = {1, 1, 2, 1.5f};
    Lcg lcg{12345};
    for (int i = 0; i < 300; ++i) {
        ShapeCase c{};
        c.scale = scales[lcg.next() % 4];
        c.x = lcg.unit() * 30 / c.scale - 4;
        c.y = lcg.unit() * 24 / c.scale - 4;
        c.w = (0.4f + lcg.unit() * 50) / c.scale;
        c.h = (0.4f + lcg.unit() * 40) / c.scale;
        c.radius = radii[lcg.next() % 5];
        c.stroke = strokes[lcg.next() % 4];
        c.blur = blurs[lcg.next() % 4];
        c.checker = checkers[lcg.next() % 5];
        const int* texture = textures[lcg.next() % 5];
        c.texture_w = texture[0];
        c.texture_h = texture[1];
        c.translucent_texels = lcg.next() % 2 == 0;
        if (lcg.next() % 4 == 0) c.inset_x = lcg.unit() * 0.3f;
        if (lcg.next() % 4 == 0) c.inset_y = lcg.unit() * 0.3f;
        c.color = colors[lcg.next() % 5];
        c.second_color = lcg.next() % 3 == 0 ? colors[lcg.next() % 5] : c.color;
        const long diff = shape_difference(c, 1000 + i);
        ASSERT_EQ(diff, -1) << "case " << i << ": " << describe(c) << ": " << where(diff);
    }
}

// The walk from a span's ends to its middle, wherever a scissor makes the
// span start or end: within the edge, in the middle, a pixel before or after
// it. Rings, soft edges and narrow pills at large scales have many pixels at
// a row's edge (taken eight at a time where the processor can).
TEST_F(SoftFastPaths, ShapeEdgesMatchThePerPixelProgramWhereverASpanEnds) {
    const ShapeCase shapes[] = {
        {1.5f, 0.5f, 11.5f, 11.5f, 5.75f, 2.75f, 0, 0, 0, 0, 0, 1, 1, false, white, white, 4},
        {1.3f, 1.7f, 18, 13, 3, 0, 2.5f, 0, 0, 0, 0, 1, 1, false, half_red, half_red, 3},
        {0.6f, 0.4f, 15, 11, 6, 0.25f, 0, 0, 0, 0, 0, 1, 1, false, glass, glass, 4},
        {1.2f, 4.1f, 14, 3, 1.5f, 0, 0, 0, 0, 0, 0, 1, 1, false, blue, half_red, 4},
        {0.3f, 0.6f, 15, 11, 2, 1.5f, 1, 0, 0, 0, 0, 1, 37, false, white, white, 4, true},
        {2, 3, 29, 20, 6, 0, 3, 0, 0, 0, 0, 23, 17, true, white, white, 2, true},
    };
    std::vector<shell::Scissor> scissors;
    for (int x = 0; x <= canvas_w; ++x) {
        scissors.push_back({true, 0, 0, x, canvas_h});
        scissors.push_back({true, x, 0, canvas_w - x, canvas_h});
    }
    uint32_t seed = 700;
    for (const ShapeCase& c : shapes) {
        for (const shell::Scissor& scissor : scissors) {
            const long diff = shape_difference(c, ++seed, scissor);
            ASSERT_EQ(diff, -1) << describe(c) << " scissor x " << scissor.x << " w " << scissor.w
                                << ": " << where(diff);
        }
    }
}

// The two triangles of an upright quad go to the shape program a row at a
// time, both spans together. Where the vertices give the triangles u or v
// that do not continue each other across the diagonal (u running back or at
// another rate, v changing along a row), each span must still be shaded with
// its own triangle's terms.
TEST_F(SoftFastPaths, QuadsWhoseTrianglesDisagreeMatchThePerPixelProgram) {
    struct TwistCase {
        const char* name;
        float u[4], v[4];  // top left, top right, bottom right, bottom left
        float radius, stroke;
    };
    const TwistCase cases[] = {
        {"u back at the diagonal", {0, 1, 0.3f, 0.8f}, {0, 0, 1, 1}, 6, 0},
        {"u back, outline", {0, 1, 0.3f, 0.8f}, {0, 0, 1, 1}, 6, 1.5f},
        {"v stepping", {0, 1, 1, 0}, {0, 0.1f, 1, 0.9f}, 9, 0},
        {"u shrunk on one side", {0.2f, 0.7f, 1, 0}, {0, 0, 1, 1}, 4, 0},
    };
    const float uniforms_of[2][8] = {{52, 36, 0, 0, 1, 0, 0, 0}, {52, 36, 0, 0, 2.5f, 0, 0, 0}};
    const uint8_t white_texel[4] = {255, 255, 255, 255};
    uint32_t seed = 300;
    for (const TwistCase& c : cases) {
        for (const auto& base : uniforms_of) {
            float uniforms[8];
            std::copy(base, base + 8, uniforms);
            uniforms[2] = c.radius;
            uniforms[3] = c.stroke;
            const Vertex quad[4] = {{5, 6, 0, c.u[0], c.v[0], blue},
                                    {57, 6, 0, c.u[1], c.v[1], blue},
                                    {57, 42, 0, c.u[2], c.v[2], blue},
                                    {5, 42, 0, c.u[3], c.v[3], blue}};
            shell::soft::Draw draw = quad_draw(quad, canvas_camera());
            draw.program = shell::shape_fragment;
            draw.uniforms = uniforms;
            draw.texture = {white_texel, 1, 1};
            draw.white_texture = true;
            const long diff = first_difference(draw, ++seed);
            EXPECT_LT(diff, 0) << c.name << " blur " << uniforms[4] << ": " << where(diff);
        }
    }
}

// Checkerboards under flat colors: where the two squares' colors give the
// same pixels a row is one run; elsewhere each cell is its own, found from
// where its side falls. Cells that start exactly on pixel centres (a shape
// half a pixel off the grid) put that guess a pixel either way.
TEST_F(SoftFastPaths, CheckerboardCellsMatchThePerPixelProgram) {
    const Color8 almost_opaque{20, 200, 90, 254}, dark_glass{10, 10, 10, 200};
    const ShapeCase cases[] = {
        {2, 2, 60, 44, 0, 0, 0, 6, 0, 0, 0, 1, 1, false, blue, blue, 1},
        {2.5f, 3.5f, 57, 41, 0, 0, 0, 2, 0, 0, 0, 1, 1, false, half_red, half_red, 1},
        {2.5f, 3.5f, 57, 41, 4, 0, 0, 3, 0, 0, 0, 1, 1, false, dark_glass, dark_glass, 1, true},
        {1.25f, 1.75f, 29, 21, 4, 0, 0, 1.5f, 0, 0, 0, 1, 1, false, glass, glass, 2},
        {0.5f, 0.5f, 15.5f, 11.5f, 2, 0, 0, 0.5f, 0, 0, 0, 1, 1, false, almost_opaque, almost_opaque, 4},
        {0.5f, 0.5f, 15.5f, 11.5f, 2, 0, 0, 0.5f, 0, 0, 0, 1, 1, false, clear_white, clear_white, 4, true},
        // soft edges: the middle of a fading row has a coverage below 1
        {3, 2, 56, 42, 8, 0, 6, 4, 0, 0, 0, 1, 1, false, blue, blue, 1},
        {3.5f, 2.5f, 55, 41, 8, 0, 6, 3, 0, 0, 0, 1, 1, false, almost_opaque, almost_opaque, 1},
        // one texel wide: the sample is the same all along a row
        {2.5f, 2.5f, 58, 42, 5, 0, 0, 4, 0, 0, 0, 1, 19, true, white, white, 1},
        // cells past floor's integer range, and past the float range
        // partway along a row, take the per-cell walk
        {2, 2, 60, 44, 0, 0, 0, 1e-9f, 0, 0, 0, 1, 1, false, half_red, half_red, 1},
        {2, 2, 60, 44, 0, 0, 0, 1e-37f, 0, 0, 0, 1, 1, false, blue, blue, 1},
    };
    uint32_t seed = 900;
    for (const ShapeCase& c : cases) {
        const long diff = shape_difference(c, ++seed);
        EXPECT_EQ(diff, -1) << describe(c) << ": " << where(diff);
    }
}

// Textured shapes whose interior rows run eight pixels at a time where the
// processor can: textures magnified as the color area's plane is at a large
// window, shrunk far enough that the lookups spread wider than a window of
// texels, narrower than that window, one texel row high, translucent, under
// a color that changes across the quad, soft-edged (a coverage below 1 in
// the middle of a row), over a checkerboard and cut by a scissor.
TEST_F(SoftFastPaths, TexturedShapeRunsMatchThePerPixelProgram) {
    const ShapeCase cases[] = {
        {0.6f, 0.3f, 15, 11, 1.5f, 0, 0, 0, 0, 0, 0, 17, 12, false, white, white, 4},
        {0.6f, 0.3f, 15, 11, 1.5f, 0, 0, 0, 0, 0, 0, 260, 260, false, white, white, 4},
        {1.1f, 0.4f, 14.7f, 11.2f, 0, 0, 0, 0, 0, 0, 0, 13, 9, true, white, white, 4},
        {2, 3, 58, 40, 6, 0, 0, 0, 0, 0, 0, 200, 3, false, blue, blue, 1},
        {2, 3, 58, 40, 6, 0, 0, 0, 0, 0, 0, 700, 5, true, half_red, half_red, 1},
        {3, 20, 56, 12, 6, 0, 0, 0, 0.05f, 0, 0, 256, 1, false, white, white, 1},
        {3, 20, 56, 12, 6, 0, 0, 0, 0.05f, 0, 0, 37, 1, true, glass, white, 1},
        {1, 1, 60, 44, 4, 0, 0, 0, 0, 0, 0, 64, 48, true, blue, half_red, 1},
        {0.5f, 0.5f, 15.5f, 11.5f, 2, 0, 3, 0, 0, 0, 0, 31, 23, false, white, white, 4},
        {4, 3, 50, 40, 6, 0, 0, 0, 0.1f, 0.2f, 0, 40, 30, false, clear_white, clear_white, 1},
        // over a checkerboard, as the alpha slider's track is
        {1.5f, 2.5f, 14, 4, 2, 0, 0, 1, 0.05f, 0, 0, 256, 1, true, white, white, 4},
        {2, 3, 58, 40, 6, 0, 0, 3, 0, 0, 0, 50, 20, true, glass, half_red, 1},
        // opaque and magnified, sixteen pixels a register where the processor
        // can: with an inset, mirrored (the lookups fall back), at scale 2
        {0.7f, 0.4f, 14.6f, 10.9f, 2, 0, 0, 0, 0.1f, 0.05f, 0, 24, 18, false, white, white, 4},
        {0.7f, 0.4f, 14.6f, 10.9f, 2, 0, 0, 0, 0, 0, 0, 24, 18, false, white, white, 4, true},
        {1.3f, 2.2f, 28, 21.5f, 4, 0, 0, 0, 0, 0, 0, 9, 7, false, white, white, 2},
    };
    const shell::Scissor scissors[] = {{}, {true, 9, 5, 21, 30}, {true, 31, 0, 3, 48}};
    uint32_t seed = 500;
    for (const ShapeCase& c : cases) {
        for (const shell::Scissor& scissor : scissors) {
            const long diff = shape_difference(c, ++seed, scissor);
            EXPECT_EQ(diff, -1) << describe(c) << " scissor " << scissor.x << "," << scissor.y
                                << " " << scissor.w << "x" << scissor.h << ": " << where(diff);
        }
    }
    // Opaque texel rows between translucent ones: a lookup whose top row is
    // opaque may still have a translucent bottom row. Magnified, about one
    // texel a pixel, and shrunk.
    const ShapeCase striped[] = {
        {0.6f, 0.3f, 15, 11, 1.5f, 0, 0, 0, 0, 0, 0, 24, 18, true, white, white, 4},
        {2, 3, 58, 40, 6, 0, 0, 0, 0, 0, 0, 60, 44, true, white, white, 1},
        {2, 3, 58, 40, 6, 0, 0, 0, 0, 0, 0, 90, 60, true, half_red, half_red, 1},
    };
    for (const ShapeCase& c : striped) {
        std::vector<uint8_t> image = texels(c.texture_w, c.texture_h, ++seed, true);
        for (int y = 0; y < c.texture_h; y += 2)
            for (int x = 0; x < c.texture_w; ++x)
                image[(static_cast<size_t>(y) * c.texture_w + x) * 4 + 3] = 255;
        const long diff = shape_difference(c, ++seed, {}, &image);
        EXPECT_EQ(diff, -1) << describe(c) << " opaque even rows: " << where(diff);
    }
    // Texels whose left half is fully transparent: the pixels under them
    // keep their bytes, except over a checkerboard, which shows through.
    const ShapeCase clear_left[] = {
        {1, 1, 60, 44, 4, 0, 0, 0, 0, 0, 0, 64, 48, true, glass, half_red, 1},
        {2, 3, 58, 40, 6, 0, 0, 0, 0, 0, 0, 58, 40, true, white, white, 1},
        {2, 3, 58, 40, 6, 0, 0, 3, 0, 0, 0, 58, 40, true, glass, half_red, 1},
    };
    for (const ShapeCase& c : clear_left) {
        std::vector<uint8_t> image = texels(c.texture_w, c.texture_h, ++seed, true);
        for (int y = 0; y < c.texture_h; ++y)
            for (int x = 0; x < c.texture_w / 2; ++x)
                image[(static_cast<size_t>(y) * c.texture_w + x) * 4 + 3] = 0;
        const long diff = shape_difference(c, ++seed, {}, &image);
        EXPECT_EQ(diff, -1) << describe(c) << " clear left half: " << where(diff);
    }
}

// Rows long enough that a run works out its pixels' taps in several chunks
// before their lookups: the color area's plane magnified, translucent
// texels, about a texel a pixel, shrunk far, mirrored (the lookups fall
// back), and at scale 4; whole and cut by a scissor in the middle of a row.
TEST_F(SoftFastPaths, LongTexturedRunsMatchThePerPixelProgram) {
    const CanvasSize wide{400, 40};
    const ShapeCase cases[] = {
        {2, 2, 380, 34, 6, 0, 0, 0, 0, 0, 0, 52, 9, false, white, white, 1},
        {2, 2, 380, 34, 6, 0, 0, 0, 0, 0, 0, 52, 9, true, white, white, 1},
        {2.4f, 2.2f, 379, 34, 6, 0, 0, 0, 0, 0, 0, 360, 20, false, white, white, 1},
        {2, 2, 380, 34, 6, 0, 0, 0, 0, 0, 0, 1500, 6, false, white, white, 1},
        {2, 2, 380, 34, 6, 0, 0, 0, 0, 0, 0, 52, 9, false, white, white, 1, true},
        {0.6f, 0.3f, 96, 9, 1.5f, 0, 0, 0, 0, 0, 0, 60, 10, false, white, white, 4},
    };
    const shell::Scissor scissors[] = {{}, {true, 150, 0, 97, 40}};
    uint32_t seed = 700;
    for (const ShapeCase& c : cases) {
        for (const shell::Scissor& scissor : scissors) {
            const long diff = shape_difference(c, ++seed, scissor, nullptr, wide);
            EXPECT_EQ(diff, -1) << describe(c) << " scissor " << scissor.x << " " << scissor.w << ": "
                                << where(diff, wide);
        }
    }
}

struct DefaultCase {
    const char* name;
    float x0, y0, x1, y1;
    int texture_w, texture_h;  // 0: the white texture
    bool translucent_texels;
    Color8 left, right;
    bool alpha_blend;
};

// The default material: flat fills, gradients and textured quads such as
// glyphs (a texel per pixel) and stretched images.
TEST_F(SoftFastPaths, DefaultMaterialMatchesThePerPixelPath) {
    const DefaultCase cases[] = {
        {"opaque fill", 3, 2, 50.5f, 40.25f, 0, 0, false, blue, blue, true},
        {"translucent fill", 3.3f, 2.6f, 60, 47, 0, 0, false, half_red, half_red, true},
        {"clear fill", 3, 2, 50, 40, 0, 0, false, clear_white, clear_white, true},
        {"gradient", 1, 1, 63, 47, 0, 0, false, half_red, glass, true},
        {"glyph texels one to one", 10, 8, 42, 24, 32, 16, true, white, white, true},
        {"tinted glyphs", 10.5f, 8.5f, 42.5f, 24.5f, 32, 16, true, half_red, half_red, true},
        {"stretched image", 2, 3, 61, 45, 7, 5, false, white, white, true},
        {"shrunk image", 2, 3, 40, 30, 90, 70, true, glass, glass, true},
        {"image without blending", 2, 3, 40, 30, 9, 7, true, half_red, glass, false},
        {"untinted image without blending", 2, 3, 40, 30, 9, 7, true, white, white, false},
        {"untinted opaque image without blending", 2, 3, 40, 30, 90, 7, false, white, white, false},
        {"fill without blending", 2, 3, 40, 30, 0, 0, false, half_red, half_red, false},
        {"magnified wide image", 1.5f, 2.5f, 62, 44, 20, 3, true, white, blue, true},
        {"one texel row", 4, 5, 60, 20, 40, 1, true, glass, glass, true},
        {"one texel column", 4, 5, 60, 40, 1, 30, false, half_red, white, true},
    };
    uint32_t seed = 7;
    for (const DefaultCase& c : cases) {
        const Vertex quad[4] = {{c.x0, c.y0, 0, 0, 0, c.left},
                                {c.x1, c.y0, 0, 1, 0, c.right},
                                {c.x1, c.y1, 0, 1, 1, c.right},
                                {c.x0, c.y1, 0, 0, 1, c.left}};
            const bool white_texture = c.texture_w == 0;
        const std::vector<uint8_t> image =
            white_texture ? std::vector<uint8_t>{255, 255, 255, 255}
                          : texels(c.texture_w, c.texture_h, ++seed, c.translucent_texels);
        shell::soft::Draw draw = quad_draw(quad, canvas_camera());
        draw.texture = {image.data(), white_texture ? 1 : c.texture_w,
                        white_texture ? 1 : c.texture_h};
        draw.white_texture = white_texture;
        draw.alpha_blend = c.alpha_blend;
        const long diff = first_difference(draw, ++seed);
        EXPECT_EQ(diff, -1) << c.name << ": " << where(diff);
    }
    // Glyph-like texels: a transparent margin and hole wider than eight
    // pixels, their colors left random. Blending keeps the pixels under
    // them; a material without blending writes them all the same. The lower
    // rows are white with random alpha, as the glyph atlas is, below three
    // rows that are white but for one channel.
    const DefaultCase glyphs[] = {
        {"clear texels one to one", 10, 8, 42, 24, 32, 16, true, half_red, half_red, true},
        {"clear texels between pixel centres", 10.5f, 8.5f, 42.5f, 24.5f, 32, 16, true, white, blue, true},
        {"clear texels without blending", 10, 8, 42, 24, 32, 16, true, half_red, half_red, false},
    };
    for (const DefaultCase& c : glyphs) {
        const Vertex quad[4] = {{c.x0, c.y0, 0, 0, 0, c.left},
                                {c.x1, c.y0, 0, 1, 0, c.right},
                                {c.x1, c.y1, 0, 1, 1, c.right},
                                {c.x0, c.y1, 0, 0, 1, c.left}};
        std::vector<uint8_t> image = texels(c.texture_w, c.texture_h, ++seed, true);
        for (int y = 0; y < c.texture_h; ++y)
            for (int x = 0; x < c.texture_w; ++x)
                for (int channel = 0; channel < 4; ++channel) {
                    uint8_t& byte = image[(static_cast<size_t>(y) * c.texture_w + x) * 4 + channel];
                    if (channel == 3 && (x < 13 || (x >= 17 && x < 28 && y >= 4 && y < 10))) byte = 0;
                    if (channel < 3 && y >= 10) byte = channel == y - 10 ? 250 : 255;
                }
        shell::soft::Draw draw = quad_draw(quad, canvas_camera());
        draw.texture = {image.data(), c.texture_w, c.texture_h};
        draw.alpha_blend = c.alpha_blend;
        const long diff = first_difference(draw, ++seed);
        EXPECT_EQ(diff, -1) << c.name << ": " << where(diff);
    }
}

// A program that returns the color held in its uniforms, whatever the pixel:
// blending of colors no vertex can carry (out of range, NaN).
shell::FragmentColor uniform_color(const shell::FragmentInput& in) {
    return {in.uniforms[0], in.uniforms[1], in.uniforms[2], in.uniforms[3]};
}

// The blending helpers row programs use give the bytes the per-pixel path
// writes, for every kind of source color and with blending off, into RGBA
// and into blue-first pixels.
TEST_F(SoftFastPaths, BlendHelpersMatchThePerPixelBlend) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const shell::FragmentColor colors[] = {
        {0.2f, 0.5f, 0.9f, 1.0f},  {0.2f, 0.5f, 0.9f, 0.5f},  {1, 1, 1, 0.0784f},
        {0.3f, 0.3f, 0.3f, 0.0f},  {1.7f, -0.4f, 0.5f, 0.3f}, {0.5f, 0.5f, 0.5f, 1.9f},
        {0.5f, 0.5f, 0.5f, -2.0f}, {nan, 0.5f, 0.25f, 0.6f},  {0.5f, 0.5f, 0.5f, nan},
        {0.999f, 0.001f, 0.5f, 0.999f}, {0.0f, 1.0f, 0.0f, 0.0001f}, {-0.0f, 0.5f, 1.0f, 0.25f},
    };
    const Vertex quad[4] = {{0, 0, 0, 0, 0, white}, {canvas_w, 0, 0, 1, 0, white},
                            {canvas_w, 1, 0, 1, 1, white}, {0, 1, 0, 0, 1, white}};
    const std::vector<uint8_t> background = busy_background(99);
    const size_t row_bytes = canvas_w * 4;
    for (const auto& [alpha_blend, order] : {std::pair{true, PixelOrder::rgba}, std::pair{false, PixelOrder::rgba},
                                            std::pair{true, PixelOrder::bgra}, std::pair{false, PixelOrder::bgra}}) {
        const bool bgra = order == PixelOrder::bgra;
        for (const shell::FragmentColor& color : colors) {
            // Reference: the per-pixel path over the first row.
            std::vector<uint8_t> reference = background;
            const float uniforms[4] = {color.r, color.g, color.b, color.a};
            shell::soft::Draw draw = quad_draw(quad, canvas_camera());
            draw.program = uniform_color;
            draw.uniforms = uniforms;
            draw.white_texture = true;
            draw.alpha_blend = alpha_blend;
            draw.per_pixel = true;
            shell::soft::draw({reference.data(), canvas_w, canvas_h}, draw);

            const std::vector<uint8_t> start = bgra ? swap_red_blue(background) : background;
            std::vector<uint8_t> single = start, run = start, row = start;
            for (int x = 0; x < canvas_w; ++x)
                shell::soft::blend_pixel(single.data() + x * 4, color, alpha_blend, order);
            // Three pixels short of the row: the run's tail, and nothing after it.
            shell::soft::blend_run(run.data(), canvas_w - 3, color, alpha_blend, order);
            const std::vector<shell::FragmentColor> many(canvas_w, color);
            shell::soft::blend_row(row.data(), many.data(), canvas_w, alpha_blend, order);
            if (bgra) {
                single = swap_red_blue(single);
                run = swap_red_blue(run);
                row = swap_red_blue(row);
            }
            const std::string name = std::to_string(color.r) + "," + std::to_string(color.g) +
                                     "," + std::to_string(color.b) + "," +
                                     std::to_string(color.a) + (alpha_blend ? "" : " no blend") +
                                     (bgra ? " blue first" : "");
            EXPECT_TRUE(std::equal(single.begin(), single.begin() + row_bytes, reference.begin()))
                << "blend_pixel " << name;
            EXPECT_TRUE(std::equal(run.begin(), run.begin() + row_bytes - 12, reference.begin()))
                << "blend_run " << name;
            EXPECT_TRUE(std::equal(run.begin() + row_bytes - 12, run.end(),
                                   background.begin() + row_bytes - 12))
                << "blend_run past its end " << name;
            EXPECT_TRUE(std::equal(row.begin(), row.begin() + row_bytes, reference.begin()))
                << "blend_row " << name;
        }
    }
}

// blend_row with neighbouring pixels of different kinds (opaque, clear,
// translucent) in every group of four.
TEST_F(SoftFastPaths, BlendRowMixesPixelKinds) {
    const shell::FragmentColor kinds[] = {
        {0.2f, 0.5f, 0.9f, 1.0f}, {0.9f, 0.1f, 0.4f, 0.0f}, {0.6f, 0.7f, 0.1f, 0.37f},
        {0.0f, 0.0f, 1.0f, 0.99f}};
    Lcg lcg{5};
    std::vector<shell::FragmentColor> colors(canvas_w * canvas_h);
    for (shell::FragmentColor& c : colors) c = kinds[lcg.next() % 4];
    for (const PixelOrder order : {PixelOrder::rgba, PixelOrder::bgra}) {
        std::vector<uint8_t> expected = busy_background(3), got = expected;
        for (size_t i = 0; i < colors.size(); ++i)
            shell::soft::blend_pixel(expected.data() + i * 4, colors[i], true, order);
        for (int y = 0; y < canvas_h; ++y) {
            const int count = 1 + y;  // every length of tail
            shell::soft::blend_row(got.data() + y * canvas_w * 4, colors.data() + y * canvas_w,
                                   count, true, order);
            for (int x = count; x < canvas_w; ++x)
                shell::soft::blend_pixel(got.data() + (y * canvas_w + x) * 4,
                                         colors[y * canvas_w + x], true, order);
        }
        const auto mismatch = std::mismatch(expected.begin(), expected.end(), got.begin());
        EXPECT_TRUE(mismatch.first == expected.end())
            << (order == PixelOrder::bgra ? "blue first " : "")
            << where(static_cast<long>(mismatch.first - expected.begin()));
    }
}

// Bilinear filtering written out with std::floor: the sampler and the row
// sampler give exactly these values.
shell::FragmentColor bilinear(const std::vector<uint8_t>& rgba, int width, int height, float u,
                              float v) {
    if (width == 1 && height == 1)
        return {rgba[0] * (1.0f / 255.0f), rgba[1] * (1.0f / 255.0f),
                rgba[2] * (1.0f / 255.0f), rgba[3] * (1.0f / 255.0f)};
    const auto limit = [](float t, float high) {
        t = t > -1.0f ? t : -1.0f;
        return t < high ? t : high;
    };
    const float x = limit(u * width - 0.5f, static_cast<float>(width));
    const float y = limit(v * height - 0.5f, static_cast<float>(height));
    const float fx = std::floor(x), fy = std::floor(y);
    const float ax = x - fx, ay = y - fy;
    const int x0 = std::clamp(static_cast<int>(fx), 0, width - 1);
    const int x1 = std::clamp(static_cast<int>(fx) + 1, 0, width - 1);
    const int y0 = std::clamp(static_cast<int>(fy), 0, height - 1);
    const int y1 = std::clamp(static_cast<int>(fy) + 1, 0, height - 1);
    const auto texel = [&](int tx, int ty, int c) {
        return static_cast<float>(rgba[(static_cast<size_t>(ty) * width + tx) * 4 + c]);
    };
    float out[4];
    for (int c = 0; c < 4; ++c) {
        const float top = texel(x0, y0, c) + (texel(x1, y0, c) - texel(x0, y0, c)) * ax;
        const float bottom = texel(x0, y1, c) + (texel(x1, y1, c) - texel(x0, y1, c)) * ax;
        out[c] = (top + (bottom - top) * ay) * (1.0f / 255.0f);
    }
    return {out[0], out[1], out[2], out[3]};
}

bool same_bits(const shell::FragmentColor& a, const shell::FragmentColor& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST_F(SoftFastPaths, SamplersGiveTheBilinearFormulaExactly) {
    const int sizes[][2] = {{1, 1}, {1, 6}, {7, 1}, {4, 2}, {13, 9}, {260, 3}};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float fixed[] = {-5.0f, -1.0f, -0.0f, 0.0f, 0.001f, 0.5f, 0.999f, 1.0f, 1.0001f,
                           3.0f,  nan,   inf,   -inf};
    uint32_t seed = 40;
    for (const auto& size : sizes) {
        const int w = size[0], h = size[1];
        const std::vector<uint8_t> image = texels(w, h, ++seed, true);
        const shell::TextureSampler sampler{image.data(), w, h};
        Lcg lcg{seed};
        std::vector<float> us(fixed, fixed + std::size(fixed));
        for (int i = 0; i < 200; ++i) us.push_back(lcg.unit() * 1.4f - 0.2f);
        // Texel centres and the points halfway between them.
        for (int i = 0; i <= 2 * w; ++i) us.push_back(static_cast<float>(i) / (2.0f * w));
        for (const float v : {0.3f, 0.0f, 1.0f, -0.2f, 1.3f, 0.5f / h, 0.77f}) {
            std::vector<shell::FragmentColor> row(us.size());
            shell::soft::sample_row(sampler, us.data(), v, static_cast<int>(us.size()), row.data());
            for (size_t i = 0; i < us.size(); ++i) {
                const float u = us[i];
                if (std::isnan(u) || std::isinf(u)) {
                    // Only finite in, finite out is a formula; NaN and
                    // infinities must still land on a texel.
                    const shell::FragmentColor got = sampler.sample(u, v);
                    EXPECT_TRUE(got.r >= 0 && got.r <= 1 && got.a >= 0 && got.a <= 1);
                    EXPECT_TRUE(same_bits(row[i], got)) << w << "x" << h << " u " << u;
                    continue;
                }
                const shell::FragmentColor expected = bilinear(image, w, h, u, v);
                ASSERT_TRUE(same_bits(sampler.sample(u, v), expected))
                    << w << "x" << h << " at " << u << "," << v;
                ASSERT_TRUE(same_bits(row[i], expected))
                    << "row " << w << "x" << h << " at " << u << "," << v;
            }
        }
    }
}

}  // namespace fast_paths

}  // namespace
