// The "New" and "Current" swatches; a click on "Current" goes back to the
// last copied color, and "New" tells the contrast between the two.
#include "app/layout.h"
#include "app/panels.h"
#include "app/theme.h"
#include "app/widgets.h"
#include "draw/text.h"
#include "text/contrast_text.h"

namespace {

constexpr float swatch_checker_cell = 6;
constexpr float swatch_radius = 5;
constexpr float caption_size = 9.5f;

}  // namespace

// Both swatches are painted before the click is handled, so a restored color shows in the upper
// one only on a later draw.
void draw_swatches(AppState& app, const Rgba8& rgba8) {
    const Rgba now = rgba_from8(rgba8);
    const Rgba last = rgba_from8(app.current.last_copied);

    // Each swatch rounds only its outer corners: a square rectangle covers
    // the rounded ones where the two meet.
    constexpr Rect box = layout::swatches_box;
    // The box is split into two equal halves, "New" above and "Current" below, and the hover areas
    // are these same halves.
    constexpr float half = box.h / 2;
    const Rect fresh = content_rect(app.frame, box.x, box.y, box.w, half);
    checker_round_rect(app, fresh, swatch_radius, swatch_checker_cell, now);
    // The square part starts 12 below the top edge, which is past the corner radius of 5, so the
    // upper corners stay round while the lower ones are covered.
    checker_round_rect(app, content_rect(app.frame, box.x, box.y + 12, box.w, half - 12), 0,
                       swatch_checker_cell, now);
    const Rect current = content_rect(app.frame, box.x, box.y + half, box.w, half);
    checker_round_rect(app, current, swatch_radius, swatch_checker_cell, last);
    checker_round_rect(app, content_rect(app.frame, box.x, box.y + half, box.w, 12), 0, swatch_checker_cell,
                       last);
    // One outline goes around both halves, drawn after the fills so that they don't paint over it.
    hairline_round_rect(app, content_rect(app.frame, box), swatch_radius, theme::border);

    constexpr float caption_x = box.x + 7;
    // Each caption takes its color from the swatch beneath it, since the two can differ widely in
    // lightness.
    draw_text(app, "New", app.frame.origin_x + caption_x, app.frame.origin_y + (box.y + 10), caption_size,
              true, swatch_caption_color(now), 0);
    draw_text(app, "Current", app.frame.origin_x + caption_x, app.frame.origin_y + (box.y + half + 26),
              caption_size, true, swatch_caption_color(last), 0);

    // This check has to stand before the early return below, which leaves whenever the pointer is
    // not on "Current".
    if (app.frame.interactive && mouse_inside(app.frame, fresh)) {
        request_tooltip(app.tooltip, make_contrast_text(rgba8, app.current.last_copied), fresh);
    }
    const bool hovered = app.frame.interactive && mouse_inside(app.frame, current);
    if (!hovered) return;
    request_tooltip(app.tooltip, "Go back to this color (the last one you copied)", current);
    app.cursor.request = CursorShape::pointing_hand;
    if (clicked(app, hovered)) {
        // set_rgb8 takes only the three channels, so alpha is restored separately, from a byte to
        // a fraction: 128 becomes about 0.502.
        app.current.color.set_rgb8(app.current.last_copied.r, app.current.last_copied.g,
                                   app.current.last_copied.b);
        app.current.color.alpha = static_cast<float>(app.current.last_copied.a) / 255.0f;
    }
}
