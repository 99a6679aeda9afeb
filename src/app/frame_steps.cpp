#include "app/frame_steps.h"

#include <cmath>

#include "app/app_state.h"

void animate_palette_scroll(AppState& app, double frame_time) {
    app.scroll_pos += (app.scroll_target - app.scroll_pos) *
                      (1.0f - static_cast<float>(std::exp(-16.0 * frame_time)));
    if (std::fabs(app.scroll_target - app.scroll_pos) < 0.002f) app.scroll_pos = app.scroll_target;
}
