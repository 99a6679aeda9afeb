/*
 * Answers whether a control is hovered, hot or clicked from the frame's mouse and drag state, and
 * places knobs, markers and icons before passing them to the draw calls. The hit tests go through
 * one grown rectangle and one containment test, so controls agree on their edges. No state is kept
 * here; tooltip requests are written into the caller's object.
 */
#include "app/widgets.h"

#include <algorithm>

#include "app/theme.h"

namespace {

// How far a knob or marker reaches past its track, idle and hot.
constexpr float knob_overhang = 8;
constexpr float knob_overhang_hot = 10;

constexpr float caption_luma_threshold = 0.58f;
// The luma of the light checkerboard that shows through a transparent swatch.
constexpr float checker_luma = 0.88f;

}  // namespace

Rect content_rect(const FrameValues& frame, float x, float y, float w, float h) {
    return {frame.origin_x + x, frame.origin_y + y, w, h};
}

Rect content_rect(const FrameValues& frame, const Rect& box) {
    return content_rect(frame, box.x, box.y, box.w, box.h);
}

Rect grown(const Rect& rect, float margin) {
    return {rect.x - margin, rect.y - margin, rect.w + 2 * margin, rect.h + 2 * margin};
}

bool contains(const Rect& rect, float x, float y) {
    // Leaving out the far edges means two rectangles that touch never both contain a point.
    return x >= rect.x && x < rect.x + rect.w && y >= rect.y && y < rect.y + rect.h;
}

bool mouse_inside(const FrameValues& frame, const Rect& rect, float margin) {
    return contains(grown(rect, margin), frame.mouse_x, frame.mouse_y);
}

bool control_hot(const AppState& app, DragTarget target, const Rect& rect, float margin) {
    // The dragged control stays hot even when the mouse leaves it; during that drag the others are
    // not hot.
    if (app.interaction.drag == target) return true;
    return app.interaction.drag.kind == DragKind::none && app.frame.interactive &&
           mouse_inside(app.frame, rect, margin);
}

bool clicked(const AppState& app, bool hovered) {
    // Acts in the frame of the press, without waiting for the release.
    return hovered && app.frame.left_pressed && app.interaction.drag.kind == DragKind::none;
}

void request_tooltip(Tooltip& tooltip, std::string_view text, const Rect& rect) {
    // A later request in the same frame replaces this one. The text is copied, so the view need
    // not outlive the call.
    tooltip.text = std::string(text);
    tooltip.rect = rect;
}

void draw_channel_knob(const AppState& app, const Rect& track, float v, bool hot,
                       const Rgba& color) {
    const float t = std::clamp(v, 0.0f, 1.0f);
    // On a track 100 wide, v = 0 puts the centre at 2.75 and v = 1 at 97.25.
    const float cx = track.x + knob_end_inset + t * (track.w - 2 * knob_end_inset);
    const float h = track.h + (hot ? knob_overhang_hot : knob_overhang);
    draw_knob(app, cx, track.y + track.h * 0.5f, knob_thickness, h, color);
}

void draw_strip_marker(const AppState& app, const Rect& strip, float p, bool hot,
                       const Rgba& color) {
    // Unlike the knob's v, p is not clamped, so callers must keep it in 0..1.
    const float cy = strip.y + knob_end_inset + (strip.h - 2 * knob_end_inset) * p;
    const float w = strip.w + (hot ? knob_overhang_hot : knob_overhang);
    draw_knob(app, strip.x + strip.w * 0.5f, cy, w, knob_thickness, color);
}

void draw_copy_button_icon(const AppState& app, float cx, float cy, bool confirmed, bool hovered,
                           const Rgba& backdrop) {
    if (confirmed) {
        draw_check_mark(app, cx, cy, theme::text);
        return;
    }
    draw_copy_icon(app, cx, cy, hovered ? theme::text : theme::text_dim, backdrop);
}

Rgba swatch_caption_color(const Rgba& swatch) {
    const float swatch_luma = luma(bt601_luma, swatch.r, swatch.g, swatch.b);
    // Black at alpha 0.2 gives 0.88 * 0.8 = 0.704, above 0.58, so the caption is black; opaque
    // black gives 0 and a white one.
    const float t = swatch_luma * swatch.a + checker_luma * (1 - swatch.a);
    if (t > caption_luma_threshold) return {0, 0, 0, 0.7f};
    return {1, 1, 1, 0.8f};
}

Rgba rgba_from8(const Rgba8& c) {
    return {static_cast<float>(c.r) / 255.0f, static_cast<float>(c.g) / 255.0f,
            static_cast<float>(c.b) / 255.0f, static_cast<float>(c.a) / 255.0f};
}
