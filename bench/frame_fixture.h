// What the window benchmarks share: a real window and application state,
// whole frames run outside the timed region, and a format settled into.
#pragma once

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

// Opens a window (520 x 330 unless told) on the renderer and runs startup;
// nothing (and a message naming the program) when either fails.
inline std::unique_ptr<AppState> open_bench_window(const char* program, shell::Renderer renderer,
                                                   int width = 520, int height = 330) {
    desktop::init_desktop();
    shell::WindowConfig config;
    config.title = std::string("Zedudoz ") + program;
    config.width = width;
    config.height = height;
    config.renderer = renderer;
    std::string error;
    if (!shell::open_window(config, &error)) {
        std::fprintf(stderr, "%s: %s\n", program, error.c_str());
        return nullptr;
    }
    auto app = std::make_unique<AppState>();
    if (!startup(*app, &error)) {
        std::fprintf(stderr, "%s: %s\n", program, error.c_str());
        return nullptr;
    }
    return app;
}

inline void untimed_frame(AppState& app) {
    run_frame(app);
    shell::end_frame();
    shell::pump_events();
}

// A few frames in the format; returns the draw calls of the first, which
// follows a frame in another format and so is always drawn.
inline int settle(AppState& app, ColorFormat format) {
    app.current.color = ColorState::default_record();
    app.current.format = format == ColorFormat::HEX ? ColorFormat::RGBA : ColorFormat::HEX;
    untimed_frame(app);
    app.current.format = format;
    untimed_frame(app);
    const int drawn_frame_draw_calls = shell::gfx_stats().draw_calls;
    untimed_frame(app);
    untimed_frame(app);
    return drawn_frame_draw_calls;
}

// Resizes the window and runs frames until it has the size (or a few
// seconds have passed); whether it took the size.
inline bool resize_bench_window(AppState& app, int width, int height) {
    shell::set_window_size(width, height);
    const double deadline = shell::clock() + 5.0;
    while (shell::clock() < deadline) {
        untimed_frame(app);
        if (shell::window_width() == static_cast<float>(width) &&
            shell::window_height() == static_cast<float>(height))
            return true;
    }
    return false;
}

// While the button is held a real drag does not write the state file; the
// emulated drag has no button down, so the file is marked as written.
inline void hold_state_file(AppState& app) {
    const Rgba8 c = app.current.color.current_rgba8();
    app.settings.saved = StateRecord{static_cast<uint8_t>(app.settings.always_on_top),
                                     static_cast<uint8_t>(app.settings.dim_outside_range),
                                     static_cast<uint8_t>(app.current.format), c.r, c.g, c.b, c.a};
}

// A drag of the channel: each frame is recorded untimed, then its end, which
// draws what changed since the last frame and presents it, is timed.
// after_frame() runs untimed after each presented frame.
template <typename AfterFrame>
void drag_presented(benchmark::State& state, AppState& app, ColorFormat format, int channel,
                    AfterFrame after_frame) {
    settle(app, format);
    int step = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const float v = 0.2f + 0.6f * static_cast<float>(step++ % 60) / 60.0f;
        app.current.color.set_channel(format, channel, v);
        hold_state_file(app);
        run_frame(app);
        state.ResumeTiming();
        shell::end_frame();
        state.PauseTiming();
        after_frame();
        shell::pump_events();
        state.ResumeTiming();
    }
}

// Runs the registered benchmarks with the command line's options, then
// closes the window; the program's exit status.
inline int run_benchmarks(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    shell::close_window();
    return 0;
}
