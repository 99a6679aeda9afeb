// The color model's costs that the window pays: plane and chart rebuilds,
// a slider set per color change, and set_rgb per edit.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "color/color_state.h"
#include "color/display_range.h"
#include "color/planes.h"
#include "color/sliders.h"

namespace {

struct PlaneCase {
    const char* name;
    PlaneKind kind;
    float p1, p2;
};

// Held parameters typical of each plane: a mid lightness or value, and a
// plane that reaches outside sRGB so the range test and dimming both work.
const PlaneCase plane_cases[] = {
    {"cmyk", PlaneKind::CMYK, 0.3f, 0.1f},   {"hwb", PlaneKind::HWB, 0.57f, 0.0f},
    {"oklch", PlaneKind::OKLCH, 0.62f, 0.0f}, {"yuv", PlaneKind::YUV, 0.5f, 0.0f},
    {"ypbpr", PlaneKind::YPBPR, 0.5f, 0.0f},  {"munsell", PlaneKind::MUNSELL, 0.95f, 1.0f},
};

void format_plane(benchmark::State& state, PlaneCase plane, bool dim) {
    std::vector<uint8_t> pixels(plane_size * plane_size * 4);
    for (auto _ : state) {
        fill_format_plane(plane.kind, plane.p1, plane.p2, dim, pixels);
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
}

// The same fill after other work has pushed the filler's tables and buffers
// out of the processor's near caches, as the rest of a frame does: a buffer
// twice the size of a typical L2 cache written over, untimed, before each fill.
void format_plane_cold(benchmark::State& state, PlaneCase plane, bool dim) {
    std::vector<uint8_t> pixels(plane_size * plane_size * 4);
    std::vector<uint8_t> other_work(2 << 20);
    for (auto _ : state) {
        state.PauseTiming();
        for (size_t i = 0; i < other_work.size(); i += 64) ++other_work[i];
        benchmark::ClobberMemory();
        state.ResumeTiming();
        fill_format_plane(plane.kind, plane.p1, plane.p2, dim, pixels);
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
}

void hsl_plane(benchmark::State& state) {
    std::vector<uint8_t> pixels(plane_size * plane_size * 4);
    for (auto _ : state) {
        fill_hsl_plane(205.0f, pixels);
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
}

// The OKLCH plane by the rows that processors without AVX2 run, beside
// color/format_plane/oklch: the AVX2 rows' gain.
void oklch_plane_without_avx2(benchmark::State& state, bool dim) {
    std::vector<uint8_t> pixels(plane_size * plane_size * 4);
    for (auto _ : state) {
        fill_oklch_plane_without_avx2(0.62f, dim, pixels);
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
}

void chart_texture(benchmark::State& state) {
    std::vector<uint8_t> pixels(chart_texture_width * chart_texture_height * 4);
    for (auto _ : state) {
        fill_chart_texture(pixels);
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
}

void sliders(benchmark::State& state, ColorFormat format) {
    ColorState color = ColorState::default_record();
    color.alpha = 0.7f;
    for (auto _ : state) {
        SliderSet set = build_sliders(format, color);
        benchmark::DoNotOptimize(set);
    }
}

void set_rgb(benchmark::State& state) {
    ColorState color = ColorState::default_record();
    float g = 0.0f;
    for (auto _ : state) {
        g = g < 0.99f ? g + 0.0137f : 0.0f;
        color.set_rgb(0.8f, g, 0.35f);
        benchmark::DoNotOptimize(color);
    }
}

const char* const format_names[] = {"RGBA", "HEX",  "HSL", "HSLA", "HSB",   "CMYK", "HWB",    "OKLCH",
                                    "LAB",  "GRAY", "YUV", "YPBPR", "XYZ", "XYY",  "MUNSELL"};

const bool registered = [] {
    for (const PlaneCase& plane : plane_cases) {
        benchmark::RegisterBenchmark((std::string("color/format_plane/") + plane.name).c_str(), format_plane,
                                     plane, false)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("color/format_plane_dimmed/") + plane.name).c_str(),
                                     format_plane, plane, true)
            ->Unit(benchmark::kMillisecond);
    }
    // The plane a lightness drag refills every frame, whose byte tables are
    // the largest of the fillers'.
    for (const PlaneCase& plane : plane_cases) {
        if (plane.kind != PlaneKind::OKLCH) continue;
        for (bool dim : {false, true})
            benchmark::RegisterBenchmark(
                (std::string(dim ? "color/format_plane_cold_dimmed/" : "color/format_plane_cold/") + plane.name).c_str(),
                format_plane_cold, plane, dim)
                ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("color/format_plane_without_avx2/oklch", oklch_plane_without_avx2, false)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("color/format_plane_dimmed_without_avx2/oklch", oklch_plane_without_avx2, true)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("color/hsl_plane", hsl_plane)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("color/chart_texture", chart_texture)->Unit(benchmark::kMillisecond);
    for (int f = 0; f < color_format_count; ++f)
        benchmark::RegisterBenchmark((std::string("color/build_sliders/") + format_names[f]).c_str(), sliders,
                                     static_cast<ColorFormat>(f))
            ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("color/set_rgb", set_rgb)->Unit(benchmark::kNanosecond);
    return true;
}();

}  // namespace
