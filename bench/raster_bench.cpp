// The software rasteriser's costs in a drag at a large window: the color
// area's 260 x 260 plane magnified into its rounded square, and the clear
// of the damaged region, into framebuffers in memory (no window).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "shell/raster.h"
#include "shell/shape_shader.h"

namespace {

constexpr int plane = 260;
constexpr float area = 232, radius = 6;

std::vector<uint8_t> plane_texels() {
    std::vector<uint8_t> rgba(plane * plane * 4);
    uint32_t state = 12345;
    for (size_t i = 0; i < rgba.size(); ++i) {
        state = state * 1664525u + 1013904223u;
        rgba[i] = i % 4 == 3 ? 255 : static_cast<uint8_t>(state >> 24);
    }
    return rgba;
}

// The area as draw_shape draws it at `scale` physical pixels per unit: both
// triangles of its quad, or one (`half`).
void area_plane(benchmark::State& state) {
    const float scale = static_cast<float>(state.range(0));
    const int side = static_cast<int>(area * scale) + 8;
    std::vector<uint8_t> framebuffer(static_cast<size_t>(side) * side * 4, 40);
    const std::vector<uint8_t> texels = plane_texels();
    shell::soft::set_row_program(shell::shape_fragment, shell::soft::shape_row, shell::soft::shape_pair,
                                 shell::soft::shape_terms);
    const float uniforms[8] = {area * scale, area * scale, radius * scale, 0, 1, 0, 0, 0};
    const shell::Color8 white{255, 255, 255, 255};
    const shell::Vertex quad[4] = {{2, 2, 0, 0, 0, white},
                                   {2 + area, 2, 0, 1, 0, white},
                                   {2 + area, 2 + area, 0, 1, 1, white},
                                   {2, 2 + area, 0, 0, 1, white}};
    static const uint16_t all_indices[6] = {0, 1, 2, 0, 2, 3};
    const int half = static_cast<int>(state.range(1));
    const uint16_t* indices = all_indices + (half == 2 ? 3 : 0);
    shell::soft::Draw draw;
    draw.vertices = quad;
    draw.vertex_count = 4;
    draw.indices = indices;
    draw.index_count = half == 0 ? 6 : 3;
    draw.camera = {2.0f * scale / static_cast<float>(side), -2.0f * scale / static_cast<float>(side),
                   -1.0f, 1.0f};
    draw.program = shell::shape_fragment;
    draw.uniforms = uniforms;
    draw.texture = {texels.data(), plane, plane};
    const shell::soft::Target target{framebuffer.data(), side, side};
    for (auto _ : state) {
        shell::soft::draw(target, draw);
        benchmark::ClobberMemory();
    }
    state.counters["pixels"] = static_cast<double>(side) * side;
}

void clear_region(benchmark::State& state) {
    const int width = 2080, height = 1320;
    std::vector<uint8_t> framebuffer(static_cast<size_t>(width) * height * 4);
    const shell::soft::Target target{framebuffer.data(), width, height};
    for (auto _ : state) {
        shell::soft::clear_rect(target, {55, 183, 985, 1113}, {30, 30, 28, 255});
        benchmark::ClobberMemory();
    }
}

}  // namespace

// half: 0 both triangles, 1 the one whose rows start on the diagonal, 2 the
// one whose rows start on the left edge.
BENCHMARK(area_plane)
    ->Name("raster/area_plane_magnified")
    ->ArgsProduct({{1, 4}, {0, 1, 2}})
    ->ArgNames({"scale", "half"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(clear_region)->Name("raster/clear_930x930")->Unit(benchmark::kMicrosecond);
