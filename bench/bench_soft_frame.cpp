// The CPU time of drawing one whole frame with the software renderer: the
// frame is recorded untimed (run_frame), then the submission of its command
// list into the framebuffer is timed (flush). The presentation to the window
// runs outside the timed region. Needs a display (scripts/bench.sh starts
// Xvfb when there is none); the window is always opened on the software
// renderer.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "app/app.h"
#include "app/app_state.h"
#include "color/display_range.h"
#include "desktop/desktop.h"
#include "shell/gfx.h"
#include "shell/window.h"

namespace {

void untimed_frame(AppState& app) {
    run_frame(app);
    shell::end_frame();
    shell::pump_events();
}

void settle(AppState& app, ColorFormat format) {
    app.color = ColorState::default_record();
    app.format = format == ColorFormat::HEX ? ColorFormat::RGBA : ColorFormat::HEX;
    untimed_frame(app);
    app.format = format;
    for (int i = 0; i < 3; ++i) untimed_frame(app);
}

// While the button is held a real drag does not write the state file; the
// emulated drag has no button down, so the file is marked as written.
void hold_state_file(AppState& app) {
    const Rgba8 c = app.color.current_rgba8();
    app.saved_settings = StateRecord{static_cast<uint8_t>(app.always_on_top),
                                     static_cast<uint8_t>(dim_out_of_range.load()),
                                     static_cast<uint8_t>(app.format), c.r, c.g, c.b, c.a};
}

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
            app.color.set_channel(format, channel, v);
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

}  // namespace

int main(int argc, char** argv) {
    desktop::init_desktop();
    shell::WindowConfig config;
    config.title = "Zedudoz software frame benchmark";
    config.width = 520;
    config.height = 330;
    config.renderer = shell::Renderer::software;
    std::string error;
    if (!shell::open_window(config, &error)) {
        std::fprintf(stderr, "bench_soft_frame: %s\n", error.c_str());
        return 1;
    }
    if (shell::gfx_backend() != shell::GfxBackend::software) {
        std::fprintf(stderr, "bench_soft_frame: the window did not open on the software renderer\n");
        return 1;
    }
    auto app = std::make_unique<AppState>();
    if (!startup(*app, &error)) {
        std::fprintf(stderr, "bench_soft_frame: %s\n", error.c_str());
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
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    shell::close_window();
    return 0;
}
