// Where the controls sit that more than one step places: in design units,
// relative to the content block's origin (the header's in window units).
#pragma once

#include "app/area_layout.h"
#include "app/frame_geometry.h"
#include "app/header.h"
#include "draw/shapes.h"

namespace layout {

// The header's window buttons along its right edge (header_height high).
inline constexpr float header_button_width = 40;
inline constexpr float header_buttons_width = header_button_count * header_button_width;

// The color area, and the two strips beside it as tall as the area.
inline constexpr Rect area_box{area_offset, area_offset, area_size, area_size};
inline constexpr Rect first_strip_box{257, area_offset, 18, area_size};
inline constexpr Rect alpha_strip_box{284, area_offset, 18, area_size};

// The column of controls right of the strips: swatches, buttons, channel
// rows, palette, hex button.
inline constexpr float right_column_x = 314;
inline constexpr float right_column_w = 192;
inline constexpr float right_column_end = right_column_x + right_column_w;

// The "New" swatch over the "Current" one, at the column's top left.
inline constexpr Rect swatches_box{right_column_x, 14, 84, 72};

// The "Pick Screen" and format buttons at the column's right end.
inline constexpr float button_w = 96, button_h = 30;
inline constexpr Rect pick_screen_button_box{right_column_end - button_w, 14, button_w, button_h};
inline constexpr Rect format_button_box{right_column_end - button_w, 56, button_w, button_h};

// The four channel rows: label, track and value box, one row pitch apart.
inline constexpr float channel_row_pitch = 25;
inline constexpr float channel_label_x = right_column_x;
inline constexpr float channel_track_x = 334, channel_track_y = 113;
inline constexpr float channel_track_w = 112, channel_track_h = 12;
inline constexpr float channel_centre_y = channel_track_y + channel_track_h / 2;
inline constexpr float channel_value_w = 54, channel_value_h = 20;
inline constexpr float channel_value_x = right_column_end - channel_value_w;
inline constexpr float channel_value_y = channel_centre_y - channel_value_h / 2;

// The palette strip and its scrollbar, across the column.
inline constexpr Rect palette_strip_box{right_column_x, 215, right_column_w, 20};
inline constexpr Rect scrollbar_box{right_column_x, 240, right_column_w, 5};

// The bottom row: the value field under the area and strips, its apply/copy
// button over its right end, and the hex button across the column.
inline constexpr float bottom_row_y = 256, bottom_row_h = 24;
inline constexpr float bottom_row_centre_y = bottom_row_y + bottom_row_h / 2;
inline constexpr Rect value_field_box{area_offset, bottom_row_y, 283, bottom_row_h};
inline constexpr Rect value_button_box{269, bottom_row_y, 30, bottom_row_h};
inline constexpr Rect hex_button_box{right_column_x, bottom_row_y, right_column_w, bottom_row_h};
// The copy icon's centre, this far in from the right end of the value
// field and of the hex button.
inline constexpr float copy_icon_inset = 14;

// Row `row`'s offset below the first.
constexpr float channel_row(int row) { return channel_row_pitch * static_cast<float>(row); }

// The track of row `row` in window design units.
constexpr Rect channel_track(float origin_x, float origin_y, int row) {
    return {origin_x + channel_track_x, origin_y + channel_track_y + channel_row(row), channel_track_w,
            channel_track_h};
}

}  // namespace layout
