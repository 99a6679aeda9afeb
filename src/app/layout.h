// Where the controls sit that more than one step places: in design units,
// relative to the content block's origin (the header's in window units).
#pragma once

#include "app/frame_geometry.h"
#include "app/header.h"
#include "draw/shapes.h"

namespace layout {

// The header's window buttons along its right edge (header_height high).
inline constexpr float header_button_width = 40;
inline constexpr float header_buttons_width = header_button_count * header_button_width;

// The four channel rows: label, track and value box, one row pitch apart.
inline constexpr float channel_row_pitch = 25;
inline constexpr float channel_label_x = 314;
inline constexpr float channel_track_x = 334, channel_track_y = 113;
inline constexpr float channel_track_w = 112, channel_track_h = 12;
inline constexpr float channel_centre_y = channel_track_y + channel_track_h / 2;
inline constexpr float channel_value_x = 452, channel_value_w = 54, channel_value_h = 20;
inline constexpr float channel_value_y = channel_centre_y - channel_value_h / 2;

// Row `row`'s offset below the first.
constexpr float channel_row(int row) { return channel_row_pitch * static_cast<float>(row); }

// The track of row `row` in window design units.
constexpr Rect channel_track(float origin_x, float origin_y, int row) {
    return {origin_x + channel_track_x, origin_y + channel_track_y + channel_row(row), channel_track_w,
            channel_track_h};
}

}  // namespace layout
