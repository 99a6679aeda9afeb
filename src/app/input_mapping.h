// What a pointer position or a wheel notch means for the value under it.
// A drag maps the mouse so that the knob's centre, drawn a knob half-width in
// from each end of its track or strip, follows the pointer.
#pragma once

#include <cstdint>

#include "app/layout.h"
#include "draw/shapes.h"

// The largest hue the strip sets, so that the top of the strip is not 0°.
inline constexpr float strip_hue_limit = 359.9999f;
inline constexpr int palette_scroll_limit = 92;
inline constexpr float palette_wheel_slots = 2;
// One 8-bit step of a 0..1 channel.
inline constexpr float byte_step = 1.0f / 255.0f;
inline constexpr float scrollbar_thumb_width = 26;
inline constexpr float scrollbar_thumb_travel = layout::scrollbar_box.w - scrollbar_thumb_width;

// +1 for a movement away from the user, −1 towards, 0 for none.
float wheel_sign(float movement);

// 1 at the top of a strip and 0 at its bottom.
float strip_drag_fraction(float mouse_y, float origin_y);
// 0 at the left end of a track and 1 at its right end.
float track_drag_fraction(float mouse_x, const Rect& track);
// The palette position, in slots, whose thumb centre lies under the mouse.
float scrollbar_drag_position(float mouse_x, float origin_x);

float strip_hue(float fraction);
float wheeled_hue(float hue, float sign);
// The gray level one step up or down, as a 0..1 channel value.
float wheeled_gray(uint8_t gray, float sign);
float wheeled_fraction(float value, float step, float sign);
float wheeled_scroll_target(float target, float sign);
