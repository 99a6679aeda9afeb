#include "shell/gfx_soft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

using shell::Color8;
using shell::Vertex;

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

void draw_quad(Canvas& canvas, float x0, float y0, float x1, float y1, Color8 color,
               shell::Scissor scissor = {}) {
    const Vertex quad[4] = {{x0, y0, 0, 0, 0, color},
                            {x1, y0, 0, 1, 0, color},
                            {x1, y1, 0, 1, 1, color},
                            {x0, y1, 0, 0, 1, color}};
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    shell::soft::Draw draw;
    draw.vertices = quad;
    draw.vertex_count = 4;
    draw.indices = indices;
    draw.index_count = 6;
    draw.camera = pixel_camera();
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

}  // namespace
