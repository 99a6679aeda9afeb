// After everything else: the one tooltip of the frame, shown once its
// request has held still for a moment, and the cursor shape.
#include "app/tooltip.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "app/app_state.h"
#include "app/frame_steps.h"
#include "app/theme.h"
#include "desktop/desktop.h"
#include "draw/text.h"
#include "shell/window.h"

namespace {

constexpr float window_side_margin = 6;
constexpr float control_gap = 6;
constexpr float window_bottom_margin = 4;
constexpr float tooltip_radius = 5;

// At a pixel scale of 1.5, 10.5 becomes 15.75, rounds to 16 and returns as about 10.67. The scale
// must not be 0.
float snap(float v, float pixel_scale) { return std::round(v * pixel_scale) / pixel_scale; }

// tooltip.shown holds the text being waited for as well as the text on screen. Clearing it makes
// the next request count as new and restarts the delay.
void update_tooltip(AppState& app) {
    if (!app.tooltip.text) {
        app.tooltip.shown.clear();
        return;
    }
    // A press hides the tooltip and starts its delay again.
    if (shell::mouse_down(shell::MouseButton::left)) {
        app.tooltip.shown.clear();
        return;
    }
    // Requests are told apart by text alone, so moving between two controls with the same text
    // keeps the running delay.
    if (*app.tooltip.text != app.tooltip.shown) {
        app.tooltip.shown = *app.tooltip.text;
        app.tooltip.since = app.frame.start;
    }
    if (app.frame.start - app.tooltip.since <= tooltip_delay_seconds) return;
    const float text_w = text_width(app, app.tooltip.shown, tooltip_text_size, false);
    const Rect box =
        tooltip_box(app.tooltip.rect, text_w, app.frame.view_w, app.frame.view_h, app.pixel_scale);
    fill_round_rect(app, box, tooltip_radius, theme::tooltip);
    hairline_round_rect(app, box, tooltip_radius, theme::border);
    draw_text(app, app.tooltip.shown, box.x + tooltip_padding, box.y + tooltip_height * 0.5f,
              tooltip_text_size, false, theme::text, 0);
}

}  // namespace

Rect tooltip_box(const Rect& control, float text_w, float view_w, float view_h, float pixel_scale) {
    const float w = text_w + 2 * tooltip_padding;
    const float centred = control.x + control.w * 0.5f - w * 0.5f;
    // The left margin wins when the box is too wide: with view_w 100 and w 120 the right limit is
    // max(6, -26) = 6, so x is 6.
    const float x = std::min(std::max(window_side_margin, view_w - w - window_side_margin),
                             std::max(window_side_margin, centred));
    float y = control.y + control.h + control_gap;
    // In a view 360 high, a control at y 320 with height 20 puts the box at 346; 368 passes 356,
    // so it flips up to 292.
    if (y + tooltip_height > view_h - window_bottom_margin) y = control.y - tooltip_height - control_gap;
    return {snap(x, pixel_scale), snap(y, pixel_scale), w, tooltip_height};
}

void finish_tooltip_and_cursor(AppState& app) {
    update_tooltip(app);
    if (app.interaction.picking) {
        // Picking overrides the shape a control requested. A running drag skips the edge test
        // below, so its cursor does not change when it reaches the window's border.
        app.cursor.request = CursorShape::crosshair;
    } else if (app.interaction.drag.kind == DragKind::none && app.frame.mouse_x != mouse_out_of_play) {
        // Over the edge bands a press resizes the window, whatever lies there.
        if (const std::optional<CursorShape> edge = desktop::resize_cursor_at(
                app.frame.mouse_x * app.frame.ui_scale, app.frame.mouse_y * app.frame.ui_scale))
            app.cursor.request = *edge;
    }
    // cursor.shape remembers the last shape handed to the shell, which is called only when the
    // request differs.
    if (app.cursor.request != app.cursor.shape) {
        app.cursor.shape = app.cursor.request;
        shell::set_cursor(app.cursor.shape);
    }
}
