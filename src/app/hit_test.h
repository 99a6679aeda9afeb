// Which control a left press or a wheel notch acts on. The controls are
// tried in a fixed order, each within its rectangle grown by its margin, so
// that a point in two grown rectangles goes to the first.
#pragma once

#include <array>
#include <string_view>

#include "app/app_state.h"
#include "color/color_format.h"
#include "draw/shapes.h"

// How far outside its rectangle (layout.h) a control takes a press or a
// wheel notch; a draggable control also shows hot within its press margin.
inline constexpr float strip_press_margin = 8;
inline constexpr float scrollbar_press_margin = 4;
inline constexpr float channel_margin = 8;
inline constexpr float strip_wheel_margin = 4;
inline constexpr float palette_wheel_margin = 3;
inline constexpr float scrollbar_wheel_margin = 4;

// The mouse and the controls under it, in absolute design units.
struct PointerScene {
    float mouse_x = 0, mouse_y = 0;
    float origin_x = 0, origin_y = 0;
    std::array<Rect, 4> channel_tracks{};
    // Rows of the current format that have a channel.
    std::array<bool, 4> channel_rows{};
};

PointerScene pointer_scene(const AppState& app);

// A content-block rectangle in absolute design units.
Rect at_origin(const Rect& box, float origin_x, float origin_y);

// What a left press starts to drag; none when it hits no draggable control.
DragTarget press_target(const PointerScene& scene);

enum class WheelKind : uint8_t { none, first_strip, alpha_strip, palette, channel };

struct WheelTarget {
    WheelKind kind = WheelKind::none;
    int channel = 0;
    bool operator==(const WheelTarget&) const = default;
};

// What a wheel notch acts on; the color area ignores the wheel.
WheelTarget wheel_target(const PointerScene& scene);

// The knob movement of one wheel notch on a channel row, in track fractions:
// one byte for alpha and for the byte formats, one degree for a hue, else 1 %.
float channel_wheel_step(ColorFormat format, std::string_view label);
