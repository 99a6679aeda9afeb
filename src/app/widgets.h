// Rules the window's controls share: hover and hot state, the knob and strip
// marker, the copy button icon, the caption color on a swatch and the
// tooltip and cursor requests.
#pragma once

#include <string_view>

#include "app/app_state.h"
#include "color/convert.h"
#include "draw/shapes.h"

// The knob's centre stays this far inside each end of a track or strip, so
// that it follows the mouse of a drag.
inline constexpr float knob_end_inset = 2.75f;
inline constexpr float knob_thickness = 5.5f;

// A rectangle given relative to the content block, in absolute design units.
Rect content_rect(const FrameValues& frame, float x, float y, float w, float h);
Rect content_rect(const FrameValues& frame, const Rect& box);
Rect grown(const Rect& rect, float margin);
// Half-open on the right and bottom edges.
bool contains(const Rect& rect, float x, float y);
bool mouse_inside(const FrameValues& frame, const Rect& rect, float margin = 0);

// A draggable control is hot while it is dragged, or while no drag runs, the
// window is interactive and the mouse is within its rectangle grown by margin.
bool control_hot(const AppState& app, DragTarget target, const Rect& rect, float margin);

// A click acts on a hovered control only while no drag runs.
bool clicked(const AppState& app, bool hovered);

void request_tooltip(Tooltip& tooltip, std::string_view text, const Rect& rect);

// Channel knob centred on the track's centre line at position v (clamped).
void draw_channel_knob(const AppState& app, const Rect& track, float v, bool hot,
                       const Rgba& color);
// Strip marker at position p, 0 at the top of the strip and 1 at the bottom.
void draw_strip_marker(const AppState& app, const Rect& strip, float p, bool hot,
                       const Rgba& color);

// The check mark while confirmed, else the copy icon in text when hovered and
// text dim when not, its inner fill the given backdrop.
void draw_copy_button_icon(const AppState& app, float cx, float cy, bool confirmed, bool hovered,
                           const Rgba& backdrop);

// Black or white caption over a swatch, from the swatch's luma over a light
// checkerboard.
Rgba swatch_caption_color(const Rgba& swatch);

Rgba rgba_from8(const Rgba8& c);
