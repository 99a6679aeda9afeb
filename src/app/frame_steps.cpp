/*
 * Eases the palette's scroll position toward its target by a share that depends on the time
 * elapsed, so the glide looks alike at different frame rates.
 */
#include "app/frame_steps.h"

#include <cmath>

#include "app/app_state.h"

void animate_palette_scroll(AppState& app, double frame_time) {
    // Settled: nothing moves, and the exponential is not needed.
    if (app.palette_view.scroll_pos == app.palette_view.scroll_target) return;
    // At 1/60 s the factor is 1 - exp(-0.267), about 0.23 of the remaining distance.
    app.palette_view.scroll_pos += (app.palette_view.scroll_target - app.palette_view.scroll_pos) *
                      (1.0f - static_cast<float>(std::exp(-16.0 * frame_time)));
    // The easing alone only creeps closer; landing exactly lets the equality test above end the
    // motion.
    if (std::fabs(app.palette_view.scroll_target - app.palette_view.scroll_pos) < 0.002f) app.palette_view.scroll_pos = app.palette_view.scroll_target;
}
