// The CPU time of drawing one whole frame with the software renderer: the
// frame is recorded untimed (run_frame), then the submission of its command
// list into the framebuffer is timed (flush). The presentation to the window
// runs outside the timed region. The "presented" cases time the end of a
// frame of a drag instead: drawing what changed and presenting it. Needs a display (scripts/bench.sh starts
// Xvfb when there is none); the window is always opened on the software
// renderer.
#include <benchmark/benchmark.h>

#include "frame_fixture.h"

namespace {

// channel < 0: the same frame every time (as after an expose); otherwise that
// channel moves every frame, as in a drag. Texture refills that run_frame
// makes submit the draws recorded before them, so the timed flush may not
// hold the whole frame: the counters show how many commands it rasterised.
void redraw(benchmark::State& state, AppState& app, ColorFormat format, int channel) {
    settle(app, format);
    int step = 0;
    int commands = 0;
    double timed_draws = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (channel >= 0) {
            const float v = 0.2f + 0.6f * static_cast<float>(step % 60) / 60.0f;
            app.current.color.set_channel(format, channel, v);
            hold_state_file(app);
        }
        ++step;
        shell::mark_screen_stale();
        run_frame(app);
        state.ResumeTiming();
        shell::flush();
        state.PauseTiming();
        shell::end_frame();
        const shell::GfxStats stats = shell::gfx_stats();
        commands = stats.commands;
        timed_draws += stats.draw_calls;
        shell::pump_events();
        state.ResumeTiming();
    }
    state.counters["commands"] = commands;
    state.counters["draw_calls"] = benchmark::Counter(timed_draws, benchmark::Counter::kAvgIterations);
}

// The drag's presented frames, with the frame list's command count.
void soft_drag_presented(benchmark::State& state, AppState& app, ColorFormat format, int channel) {
    drag_presented(state, app, format, channel, [] {});
    state.counters["commands"] = shell::gfx_stats().commands;
}

}  // namespace

int main(int argc, char** argv) {
    std::unique_ptr<AppState> app = open_bench_window("bench_soft_frame", shell::Renderer::software);
    if (!app) return 1;
    if (shell::gfx_backend() != shell::GfxBackend::software) {
        std::fprintf(stderr, "bench_soft_frame: the window did not open on the software renderer\n");
        return 1;
    }
    AppState& a = *app;
    struct Case {
        const char* name;
        ColorFormat format;
        int channel;
    };
    for (const Case& c : {Case{"frame/software_rgba_redraw", ColorFormat::RGBA, -1},
                          Case{"frame/software_oklch_redraw", ColorFormat::OKLCH, -1},
                          Case{"frame/software_rgba_red_drag", ColorFormat::RGBA, 0},
                          Case{"frame/software_oklch_hue_drag", ColorFormat::OKLCH, 2}}) {
        benchmark::RegisterBenchmark(c.name, [&a, c](benchmark::State& s) {
            redraw(s, a, c.format, c.channel);
        })->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark("frame/software_oklch_lightness_drag_presented",
                                 [&a](benchmark::State& s) {
                                     soft_drag_presented(s, a, ColorFormat::OKLCH, 0);
                                 })
        ->Unit(benchmark::kMicrosecond);
    // The same at four times the size, where the per-pixel work dominates.
    benchmark::RegisterBenchmark("frame/software_oklch_lightness_drag_presented_2080x1320",
                                 [&a](benchmark::State& s) {
                                     if (!resize_bench_window(a, 2080, 1320)) {
                                         s.SkipWithError("the window did not take 2080 x 1320");
                                         return;
                                     }
                                     soft_drag_presented(s, a, ColorFormat::OKLCH, 0);
                                     resize_bench_window(a, 520, 330);
                                 })
        ->Unit(benchmark::kMicrosecond);
    return run_benchmarks(argc, argv);
}
