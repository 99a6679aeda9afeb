/*
 * Runs the program from startup to its exit status. Each turn of the loop waits for the frame's
 * time, pumps window events, runs one frame and then ends it in the shell. A failed startup or
 * frame gives status 1; closing the window or finishing gives 0.
 */
#include <cstdio>
#include <memory>

#include "app/app.h"
#include "app/app_state.h"
#include "app/chart_fill.h"
#include "desktop/desktop.h"
#include "shell/gfx.h"
#include "shell/window.h"

namespace {

void release_textures(AppState& app) {
    for (shell::Texture t : {app.textures.header_icon, app.textures.hue_ramp, app.textures.gray_ramp,
                             app.textures.alpha_ramp, app.textures.white_ramp, app.textures.black_ramp,
                             app.textures.hsl_plane, app.textures.gray_plane, app.textures.format_plane}) {
        shell::destroy_texture(t);
    }
    // The chart texture is optional and may never have been made, so it is tested before its
    // handle is used.
    if (app.textures.chart) shell::destroy_texture(*app.textures.chart);
    for (shell::Texture t : app.textures.sliders) shell::destroy_texture(t);
}

}  // namespace

int run_main() {
    auto app = std::make_unique<AppState>();
    std::string error;
    if (!startup(*app, &error)) {
        std::fprintf(stderr, "zedudoz: %s\n", error.c_str());
        return 1;
    }
    for (bool first = true;; first = false) {
        // The first turn is not paced, as there is no earlier frame whose start time could be
        // measured from.
        if (!first) desktop::pace_frame(app->window.refresh_rate, app->frame.start);
        if (!shell::pump_events()) return 0;  // the window was closed
        switch (run_frame(*app)) {
            case FrameResult::running:
                // Leaves only the switch; the other two results return, so end_frame is reached
                // only for a running frame.
                break;
            case FrameResult::finished:
                release_textures(*app);
                return 0;
            case FrameResult::failed:
                return 1;
        }
        shell::end_frame();
        // The chart's pixels are filled once the first frame is on screen,
        // unless that frame showed the chart and made them itself.
        if (first && !app->textures.chart) start_chart_fill(app->textures.chart_fill);
    }
}
