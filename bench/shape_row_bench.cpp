// The shape shader's row form on the window's untextured shapes, where its
// own work (finding the edges, shading the pixels there, the checkerboard's
// cells) is most of the cost: knob rings, pills, hairline outlines and
// swatches over a checkerboard, at 1 and 4 physical pixels per design unit.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "shell/raster.h"
#include "shell/shape_shader.h"

namespace {

struct Shape {
    float x, y, w, h, radius, stroke, checker;
    shell::Color8 color;
};

constexpr shell::Color8 knob{236, 236, 238, 255}, control{44, 44, 41, 255};
constexpr shell::Color8 border{255, 255, 255, 38}, swatch{36, 156, 242, 255},
    glass{230, 40, 30, 128};

// In design units, as the window lays them out (520 x 330).
constexpr Shape shapes[] = {
    {14, 46, 232, 232, 6, 0.25f, 0, border},      // the color area's outline
    {262, 46, 283, 24, 5, 0.25f, 0, border},      // a panel's outline
    {120, 100, 11.5f, 11.5f, 5.75f, 2.75f, 0, knob},  // knob rings
    {330, 140, 10, 10, 5, 1.25f, 0, knob},
    {270, 180, 28, 7.5f, 2.5f, 0, 0, control},    // buttons and pills
    {300, 180, 5.5f, 20, 1.5f, 0, 0, control},
    {270, 210, 112, 7.5f, 3.75f, 0, 0, control},
    {270, 230, 84, 24, 0, 0, 6, swatch},          // swatches over a checkerboard
    {360, 230, 84, 36, 5, 0, 6, glass},
};

void shape_rows(benchmark::State& state) {
    const float scale = static_cast<float>(state.range(0));
    const int width = static_cast<int>(520 * scale), height = static_cast<int>(330 * scale);
    std::vector<uint8_t> framebuffer(static_cast<size_t>(width) * height * 4, 40);
    shell::soft::set_row_program(shell::shape_fragment, shell::soft::shape_row, shell::soft::shape_pair,
                                 shell::soft::shape_terms);
    const uint8_t white_texel[4] = {255, 255, 255, 255};
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    struct Prepared {
        float uniforms[8];
        shell::Vertex quad[4];
    };
    std::vector<Prepared> prepared;
    for (const Shape& s : shapes) {
        Prepared p{{s.w * scale, s.h * scale, std::min(s.radius, std::min(s.w, s.h) * 0.5f) * scale,
                    s.stroke > 0 ? std::max(s.stroke * scale, 1.0f) : 0.0f, 1.0f, s.checker * scale,
                    0, 0},
                   {{s.x, s.y, 0, 0, 0, s.color},
                    {s.x + s.w, s.y, 0, 1, 0, s.color},
                    {s.x + s.w, s.y + s.h, 0, 1, 1, s.color},
                    {s.x, s.y + s.h, 0, 0, 1, s.color}}};
        prepared.push_back(p);
    }
    const shell::soft::Target target{framebuffer.data(), width, height};
    for (auto _ : state) {
        for (const Prepared& p : prepared) {
            shell::soft::Draw draw;
            draw.vertices = p.quad;
            draw.vertex_count = 4;
            draw.indices = indices;
            draw.index_count = 6;
            draw.camera = {2.0f * scale / static_cast<float>(width),
                           -2.0f * scale / static_cast<float>(height), -1.0f, 1.0f};
            draw.program = shell::shape_fragment;
            draw.uniforms = p.uniforms;
            draw.texture = {white_texel, 1, 1};
            draw.white_texture = true;
            shell::soft::draw(target, draw);
        }
        benchmark::ClobberMemory();
    }
}

}  // namespace

BENCHMARK(shape_rows)->Name("raster/shape_rows")->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);
