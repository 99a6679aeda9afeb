/*
 * Pure conversions from mouse positions and wheel directions to control values. Each
 * value-producing function limits its result, so callers may pass positions far outside a control.
 */
#include "app/input_mapping.h"

#include <algorithm>

#include "app/widgets.h"

namespace {

// The knob stays inside the strip, so its centre travels the strip's height less one knob
// thickness.
constexpr float strip_travel = layout::first_strip_box.h - knob_thickness;

}  // namespace

float wheel_sign(float movement) {
    if (movement > 0) return 1;
    if (movement < 0) return -1;
    return 0;
}

float strip_drag_fraction(float mouse_y, float origin_y) {
    // Screen y grows downward, hence the subtraction from 1. The alpha strip can share this
    // function because its box has the same y and height.
    return 1 - std::clamp((mouse_y - (origin_y + layout::first_strip_box.y) - knob_end_inset) / strip_travel,
                          0.0f, 1.0f);
}

float track_drag_fraction(float mouse_x, const Rect& track) {
    return std::clamp((mouse_x - track.x - knob_end_inset) / (track.w - knob_thickness), 0.0f,
                      1.0f);
}

// The thumb travels 192 - 26 = 166 units. A mouse 96 units into the track gives (96 - 13) / 166 =
// 0.5, which is slot position 46.
float scrollbar_drag_position(float mouse_x, float origin_x) {
    const float t = std::clamp(
        (mouse_x - (origin_x + layout::scrollbar_box.x) - scrollbar_thumb_width / 2) / scrollbar_thumb_travel,
        0.0f, 1.0f);
    return t * static_cast<float>(palette_scroll_limit);
}

float strip_hue(float fraction) { return std::min(360 * fraction, strip_hue_limit); }

// Stops at both ends instead of wrapping around from red to red.
float wheeled_hue(float hue, float sign) { return std::clamp(hue + sign, 0.0f, strip_hue_limit); }

float wheeled_gray(uint8_t gray, float sign) {
    return std::clamp((static_cast<float>(gray) + sign) / 255.0f, 0.0f, 1.0f);
}

float wheeled_fraction(float value, float step, float sign) {
    return std::clamp(value + sign * step, 0.0f, 1.0f);
}

float wheeled_scroll_target(float target, float sign) {
    // The sign is subtracted: a notch away from the user moves toward the first slot.
    return std::clamp(target - palette_wheel_slots * sign, 0.0f,
                      static_cast<float>(palette_scroll_limit));
}
