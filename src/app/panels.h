// The controls of the content block, drawn and clicked in the frame's
// drawing order by draw_panels.
#pragma once

#include <string>

#include "app/app_state.h"

void draw_strips(AppState& app, const Rgba8& rgba8);
void draw_swatches(AppState& app, const Rgba8& rgba8);
void draw_pick_screen_button(AppState& app);
void draw_format_button(AppState& app);
void draw_channel_rows(AppState& app);
void draw_palette_strip(AppState& app, const Rgba8& rgba8);
void draw_palette_scrollbar(AppState& app);
void draw_value_field(AppState& app);
void draw_hex_button(AppState& app, const Rgba8& rgba8);

// A channel row's value text as drawn: the number and its unit, "%" or the
// degree sign ("d" when the font that has it is missing), or no unit.
struct ChannelValueParts {
    std::string number;
    std::string unit;
};
ChannelValueParts split_channel_value(const std::string& text, bool degree_glyph);
