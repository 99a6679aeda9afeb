// The CPU time of the end of a frame of a drag on OpenGL, where that is a
// software driver (Mesa's llvmpipe on Xvfb): each frame is recorded untimed,
// then its end, which draws what changed and presents it, is timed as the
// process's CPU time, the driver's rasteriser threads included. The window
// is 520 x 330 unless ZED_BENCH_WINDOW gives another size (as "2080x1320").
// Needs a display (scripts/bench.sh starts Xvfb when there is none).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "frame_fixture.h"
#include "shell/gfx_gl.h"

namespace {

// The drag's presented frames, with their average draw calls.
void gl_drag_presented(benchmark::State& state, AppState& app, ColorFormat format, int channel) {
    double draw_calls = 0;
    drag_presented(state, app, format, channel, [&] { draw_calls += shell::gfx_stats().draw_calls; });
    state.counters["draw_calls"] = benchmark::Counter(draw_calls, benchmark::Counter::kAvgIterations);
}

}  // namespace

int main(int argc, char** argv) {
    int width = 520, height = 330;
    if (const char* size = std::getenv("ZED_BENCH_WINDOW"))
        if (std::sscanf(size, "%dx%d", &width, &height) != 2) return 1;
    std::unique_ptr<AppState> app =
        open_bench_window("bench_gl_frame", shell::Renderer::gl, width, height);
    if (!app) return 1;
    // On a GPU the driver's CPU time is not what this measures.
    if (shell::gfx_backend() != shell::GfxBackend::gl || !shell::gl_software_driver()) {
        std::fprintf(stderr, "bench_gl_frame: not on a software GL driver, nothing measured\n");
        return 0;
    }
    AppState& a = *app;
    benchmark::RegisterBenchmark("frame/gl_oklch_lightness_drag_presented",
                                 [&a](benchmark::State& s) {
                                     gl_drag_presented(s, a, ColorFormat::OKLCH, 0);
                                 })
        ->Unit(benchmark::kMicrosecond)
        ->MeasureProcessCPUTime();
    return run_benchmarks(argc, argv);
}
