/*
 * Finds the control under the mouse for a press or a wheel notch, without changing any state.
 * pointer_scene copies what the tests need out of AppState; press_target and wheel_target then
 * test that copy, and channel_wheel_step sizes a notch on a channel row. Layout boxes are shifted
 * by the content origin first, while the channel tracks are compared as they come.
 */
#include "app/hit_test.h"

#include "app/input_mapping.h"
#include "app/layout.h"
#include "app/widgets.h"

namespace {

constexpr float degree_step = 1.0f / 360.0f;
constexpr float percent_step = 0.01f;

}  // namespace

PointerScene pointer_scene(const AppState& app) {
    PointerScene scene{app.frame.mouse_x,  app.frame.mouse_y,        app.frame.origin_x,
                       app.frame.origin_y, app.current.slider_rects, {}};
    // An empty label marks a row the current format does not use; its track must not take input.
    for (int i = 0; i < 4; ++i) scene.channel_rows[i] = !app.current.sliders[i].label.empty();
    return scene;
}

Rect at_origin(const Rect& box, float origin_x, float origin_y) {
    return {origin_x + box.x, origin_y + box.y, box.w, box.h};
}

// The strips' grown boxes overlap: in content units the first spans x 249 to 283 and the alpha
// strip 276 to 310. A press at 280 goes to the first strip, although the alpha strip is nearer.
DragTarget press_target(const PointerScene& s) {
    const auto hits = [&](const Rect& box, float margin) {
        return contains(grown(at_origin(box, s.origin_x, s.origin_y), margin), s.mouse_x,
                        s.mouse_y);
    };
    if (hits(layout::area_box, 0)) return {DragKind::area};
    if (hits(layout::first_strip_box, strip_press_margin)) return {DragKind::first_strip};
    if (hits(layout::alpha_strip_box, strip_press_margin)) return {DragKind::alpha_strip};
    if (hits(layout::scrollbar_box, scrollbar_press_margin)) return {DragKind::scrollbar};
    for (int i = 0; i < 4; ++i) {
        if (s.channel_rows[i] &&
            contains(grown(s.channel_tracks[i], channel_margin), s.mouse_x, s.mouse_y)) {
            return {DragKind::channel, i};
        }
    }
    return {};
}

// With the smaller margin the two strips no longer overlap. The palette strip reaches down to y
// 238 and the scrollbar up to 236, so the gap between them scrolls too.
WheelTarget wheel_target(const PointerScene& s) {
    const auto hits = [&](const Rect& box, float margin) {
        return contains(grown(at_origin(box, s.origin_x, s.origin_y), margin), s.mouse_x,
                        s.mouse_y);
    };
    if (hits(layout::first_strip_box, strip_wheel_margin)) return {WheelKind::first_strip};
    if (hits(layout::alpha_strip_box, strip_wheel_margin)) return {WheelKind::alpha_strip};
    if (hits(layout::palette_strip_box, palette_wheel_margin) ||
        hits(layout::scrollbar_box, scrollbar_wheel_margin)) {
        return {WheelKind::palette};
    }
    for (int i = 0; i < 4; ++i) {
        if (s.channel_rows[i] &&
            contains(grown(s.channel_tracks[i], channel_margin), s.mouse_x, s.mouse_y)) {
            return {WheelKind::channel, i};
        }
    }
    return {};
}

float channel_wheel_step(ColorFormat format, std::string_view label) {
    // The label is tested before the format decides, so alpha moves by one byte even in a
    // percent-based format.
    if (label == "A" || format == ColorFormat::RGBA || format == ColorFormat::HEX ||
        format == ColorFormat::GRAY) {
        return byte_step;
    }
    return label == "H" ? degree_step : percent_step;
}
