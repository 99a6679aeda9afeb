// The four channel rows: label, gradient track, knob and value box.
#include "app/hit_test.h"
#include "app/layout.h"
#include "app/panels.h"
#include "app/theme.h"
#include "app/widgets.h"
#include "draw/text.h"

namespace {

constexpr float label_size = 11.5f;
constexpr float value_size = 11;
constexpr float track_checker_cell = 4;
constexpr float value_right_x = 500;
constexpr float unit_gap = 2;

// The size check comes first because the subtraction is unsigned and would wrap around for a text
// shorter than the tail.
bool ends_with(const std::string& text, std::string_view tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

// The unit is cut off so that it can be drawn in a dimmer color than the number: "50%" gives "50"
// and "%", "120deg" gives "120" and the degree sign or "d". Any other text is all number, with an
// empty unit.
ChannelValueParts split_channel_value(const std::string& text, bool degree_glyph) {
    if (ends_with(text, "%")) return {text.substr(0, text.size() - 1), "%"};
    if (ends_with(text, "deg")) return {text.substr(0, text.size() - 3), degree_glyph ? "\u00B0" : "d"};
    return {text, ""};
}

void draw_channel_rows(AppState& app) {
    for (int i = 0; i < slider_count; ++i) {
        const ChannelSlider& slider = app.current.sliders[i];
        // A row without a label is skipped, but the index still sets the position, so the other
        // rows stay where they are.
        if (slider.label.empty()) continue;
        const float row = layout::channel_row(i);
        const float centre_y = app.frame.origin_y + layout::channel_centre_y + row;
        const Rect& track = app.current.slider_rects[i];
        const bool hot = control_hot(app, {DragKind::channel, i}, track, channel_margin);

        draw_text(app, slider.label, app.frame.origin_x + layout::channel_label_x, centre_y, label_size,
                  false, theme::text_dim, 0);
        // Only the row labelled "A" gets a checker; a cell size of 0 is passed for the others.
        image_pill(app, track, app.textures.sliders[i], slider.label == "A" ? track_checker_cell : 0,
                   theme::white);
        draw_channel_knob(app, track, slider.position, hot, slider.knob_color);

        panel_round_rect(app,
                         content_rect(app.frame, layout::channel_value_x, layout::channel_value_y + row,
                                      layout::channel_value_w, layout::channel_value_h),
                         theme::control, theme::border_faint);
        const ChannelValueParts parts =
            split_channel_value(slider.text, app.regular_font.has_value());
        const float right = app.frame.origin_x + value_right_x;
        // The value is laid out from the right. A unit ends at x 500, and the number ends left of
        // it by the unit's width plus the gap: a unit 8 wide puts the number's end at 490. Without
        // a unit the number itself ends at 500.
        float number_right = right;
        if (!parts.unit.empty()) {
            draw_text(app, parts.unit, right, centre_y, value_size, false, theme::text_dim, 1);
            number_right -= text_width(app, parts.unit, value_size, false) + unit_gap;
        }
        draw_text(app, parts.number, number_right, centre_y, value_size, false, theme::text, 1);
    }
}
