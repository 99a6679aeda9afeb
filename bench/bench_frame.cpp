// The CPU time of one frame's own work: run_frame up to handing the recorded
// geometry to GL. The drawing layer only records during run_frame; the GL
// submission and the buffer swap of end_frame run outside the timed region.
// Needs a display (scripts/bench.sh starts Xvfb when there is none).
#include <benchmark/benchmark.h>

#include <vector>

#include "app/chart_fill.h"
#include "frame_fixture.h"

namespace {

// Draw calls of the last frame, and of a frame that had to be drawn: a frame
// equal to the one on screen is not submitted, so an idle frame shows 0.
void report_draw_counts(benchmark::State& state, int drawn_frame_draw_calls) {
    const shell::GfxStats stats = shell::gfx_stats();
    state.counters["commands"] = stats.commands;
    state.counters["draw_calls"] = stats.draw_calls;
    state.counters["drawn_frame_draw_calls"] = drawn_frame_draw_calls;
}

// Input collection before the frame and the submission after it are not the
// frame's own work. Reading the pixels back waits until GL has drawn the
// frame, so that a texture update of the next frame does not wait for it.
void untimed_end_of_frame(benchmark::State& state, std::vector<uint8_t>& pixels) {
    state.PauseTiming();
    shell::end_frame();
    shell::read_framebuffer(&pixels, nullptr, nullptr);
    shell::pump_events();
    state.ResumeTiming();
}

void idle_frame(benchmark::State& state, AppState& app) {
    const int drawn = settle(app, ColorFormat::RGBA);
    std::vector<uint8_t> pixels;
    for (auto _ : state) {
        run_frame(app);
        untimed_end_of_frame(state, pixels);
    }
    report_draw_counts(state, drawn);
}

// An idle frame as the program runs it: after a sleep of most of a frame
// period, during which other programs have replaced what was in the caches.
void idle_frame_cold(benchmark::State& state, AppState& app) {
    const int drawn = settle(app, ColorFormat::RGBA);
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> other(64u << 20);
    uint8_t stamp = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++stamp;
        for (size_t i = 0; i < other.size(); i += 64) other[i] = stamp;
        benchmark::ClobberMemory();
        state.ResumeTiming();
        run_frame(app);
        untimed_end_of_frame(state, pixels);
    }
    report_draw_counts(state, drawn);
}

// A drag of one channel knob across the middle of its track: every frame the
// knob moves, the color changes through that format's values and the four
// rows are rebuilt. A moving hue also refills the HSL plane, OKLCH's
// lightness the OKLCH plane of the color area; the alpha refills neither.
void channel_drag_frame(benchmark::State& state, AppState& app, ColorFormat format, int channel) {
    const int drawn = settle(app, format);
    int step = 0;
    std::vector<uint8_t> pixels;
    for (auto _ : state) {
        const float v = 0.2f + 0.6f * static_cast<float>(step % 60) / 60.0f;
        ++step;
        app.current.color.set_channel(format, channel, v);
        hold_state_file(app);
        run_frame(app);
        untimed_end_of_frame(state, pixels);
    }
    report_draw_counts(state, drawn);
}

// The first frame that shows the chromaticity chart, after a frame in
// another format, by how far the worker has got with the chart's pixels: done
// (as when the user opens the chart a frame or more after the program
// started), just started (the frame waits for it), or never started (the
// frame fills them itself).
enum class ChartFillAt { done, started, none };

void first_chart_frame(benchmark::State& state, AppState& app, ChartFillAt fill) {
    const int drawn = settle(app, ColorFormat::RGBA);
    std::vector<uint8_t> pixels;
    for (auto _ : state) {
        state.PauseTiming();
        if (app.textures.chart) shell::destroy_texture(*app.textures.chart);
        app.textures.chart.reset();
        app.current.format = ColorFormat::RGBA;
        if (fill != ChartFillAt::none) start_chart_fill(app.textures.chart_fill);
        if (fill == ChartFillAt::done) {
            app.textures.chart_fill.pixels.wait();
            untimed_frame(app);  // the frame that makes the finished pixels the texture
        }
        app.current.format = ColorFormat::XYY;
        state.ResumeTiming();
        run_frame(app);
        untimed_end_of_frame(state, pixels);
    }
    report_draw_counts(state, drawn);
}

// The frame loop's own work around an idle frame: the event pump and the
// cursor test, at the display's pace (the pacing wait and the frame itself
// run untimed in between), so that their caches are as cold as in the
// program.
void idle_loop(benchmark::State& state, AppState& app) {
    settle(app, ColorFormat::RGBA);
    for (auto _ : state) {
        state.PauseTiming();
        desktop::pace_frame(app.window.refresh_rate, app.frame.start);
        state.ResumeTiming();
        shell::pump_events();
        benchmark::DoNotOptimize(desktop::cursor_in_main_window());
        state.PauseTiming();
        run_frame(app);
        shell::end_frame();
        state.ResumeTiming();
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::unique_ptr<AppState> app = open_bench_window("bench_frame", shell::Renderer::automatic);
    if (!app) return 1;
    AppState& a = *app;
    // Before any other: the one chart frame whose texts and glyphs have
    // never been drawn, as in the program. A single sample.
    benchmark::RegisterBenchmark("frame/first_chart_frame_of_the_run", [&a](benchmark::State& s) {
        first_chart_frame(s, a, ChartFillAt::done);
    })->Unit(benchmark::kMicrosecond)->Iterations(1)->Repetitions(1);
    benchmark::RegisterBenchmark("frame/rgba_idle", [&a](benchmark::State& s) { idle_frame(s, a); })
        ->Unit(benchmark::kMicrosecond);
    // Pushing the caches out takes far longer than the frame: a fixed count.
    benchmark::RegisterBenchmark("frame/rgba_idle_cold_caches",
                                 [&a](benchmark::State& s) { idle_frame_cold(s, a); })
        ->Unit(benchmark::kMicrosecond)
        ->Iterations(200);
    benchmark::RegisterBenchmark("frame/idle_loop", [&a](benchmark::State& s) { idle_loop(s, a); })
        ->Unit(benchmark::kMicrosecond)
        ->MeasureProcessCPUTime()
        ->Iterations(300);
    struct DragCase {
        const char* name;
        ColorFormat format;
        int channel;
    };
    for (const DragCase& c : {DragCase{"frame/oklch_lightness_drag", ColorFormat::OKLCH, 0},
                              DragCase{"frame/oklch_hue_drag", ColorFormat::OKLCH, 2},
                              DragCase{"frame/oklch_alpha_drag", ColorFormat::OKLCH, 3},
                              DragCase{"frame/rgba_red_drag", ColorFormat::RGBA, 0},
                              DragCase{"frame/rgba_alpha_drag", ColorFormat::RGBA, 3}}) {
        benchmark::RegisterBenchmark(c.name, [&a, c](benchmark::State& s) {
            channel_drag_frame(s, a, c.format, c.channel);
        })->Unit(benchmark::kMicrosecond);
    }
    struct ChartCase {
        const char* name;
        ChartFillAt fill;
    };
    for (const ChartCase& c : {ChartCase{"frame/first_chart_frame", ChartFillAt::done},
                               ChartCase{"frame/first_chart_frame_fill_running", ChartFillAt::started},
                               ChartCase{"frame/first_chart_frame_unfilled", ChartFillAt::none}}) {
        benchmark::RegisterBenchmark(c.name, [&a, c](benchmark::State& s) {
            first_chart_frame(s, a, c.fill);
        })->Unit(benchmark::kMicrosecond);
    }
    return run_benchmarks(argc, argv);
}
