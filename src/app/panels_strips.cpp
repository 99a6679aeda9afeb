// The hue (or gray) strip and the alpha strip beside the color area, with
// their markers.
#include "app/hit_test.h"
#include "app/layout.h"
#include "app/panels.h"
#include "app/theme.h"
#include "app/widgets.h"

namespace {

constexpr float alpha_checker_cell = 4;
constexpr float hue_marker_saturation = 0.8f;

}  // namespace

void draw_strips(AppState& app, const Rgba8& rgba8) {
    const Rect first = content_rect(app.frame, layout::first_strip_box);
    const bool first_hot = control_hot(app, {DragKind::first_strip}, first, strip_press_margin);
    // In the gray format the first strip stands for the gray level instead of the hue, so its ramp
    // and its marker are switched together.
    if (app.current.format == ColorFormat::GRAY) {
        const Rgb rgb = app.current.color.current_rgb();
        const uint8_t g = gray_level(rgb.r, rgb.g, rgb.b);
        const float level = static_cast<float>(g) / 255.0f;
        image_pill(app, first, app.textures.gray_ramp, 0, theme::white);
        // The position runs against the level: level 255 puts the marker at 0, level 0 at 1.
        draw_strip_marker(app, first, 1 - level, first_hot, {level, level, level, 1});
    } else {
        const Rgb8 hue = hue_color8(app.current.color.hsv_h, hue_marker_saturation);
        image_pill(app, first, app.textures.hue_ramp, 0, theme::white);
        // The marker's place depends on the hue alone, so a hue of 90 gives 0.75. The fixed
        // saturation affects only the marker's fill.
        draw_strip_marker(app, first, 1 - app.current.color.hsv_h / 360.0f, first_hot,
                          rgba_from8({hue.r, hue.g, hue.b, 255}));
    }

    const Rect alpha = content_rect(app.frame, layout::alpha_strip_box);
    const bool alpha_hot = control_hot(app, {DragKind::alpha_strip}, alpha, strip_press_margin);
    // The tint is opaque whatever the current alpha, so lowering the alpha does not fade the strip
    // itself.
    const Rgba tint = rgba_from8({rgba8.r, rgba8.g, rgba8.b, 255});
    image_pill(app, alpha, app.textures.alpha_ramp, alpha_checker_cell, tint);
    draw_strip_marker(app, alpha, 1 - app.current.color.alpha, alpha_hot, app.current.color.drawing_color());
}
