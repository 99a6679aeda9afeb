// The value field under the color area: the current format's text, or the
// entry while editing, with its apply/copy button.
#include "app/value_field.h"

#include <cmath>
#include <cstring>
#include <type_traits>

#include "app/actions.h"
#include "app/layout.h"
#include "app/panels.h"
#include "app/theme.h"
#include "app/widgets.h"
#include "draw/text.h"
#include "text/copy_text.h"
#include "text/value_text.h"

namespace {

constexpr float size_step = 0.5f;
constexpr float field_radius = 5;
constexpr double error_outline_seconds = 0.9;
constexpr Rgba editing_outline = {1, 1, 1, 0.55f};
constexpr Rgba selection_fill = {1, 1, 1, 0.18f};
constexpr float caret_height = 14;

}  // namespace

// The half steps are exact in binary, so the loop ends on exactly 9. It measures six sizes at
// most, 12 down to 9.5; 9 is returned without being measured.
float fit_value_text_size(const std::function<float(float)>& width_at) {
    float size = value_text_max_size;
    while (size > value_text_min_size && width_at(size) > value_text_fit_width) size -= size_step;
    return size;
}

namespace {

// The texts follow the format and the color, and are made again only when
// either changed: their number formatting is the costliest text work of a
// frame that changes nothing. The color is compared byte for byte, so that
// values that merely compare equal (0 and -0) never share a text.
void refresh_value_texts(CurrentColor& current, const ValueEdit& edit) {
    // The raw byte compare and copy below are valid only for a trivially copyable type, and
    // value_text_color must hold at least sizeof(ColorState) bytes.
    static_assert(std::is_trivially_copyable_v<ColorState>);
    const bool same_color = current.value_text_format == current.format &&
                            std::memcmp(current.value_text_color.data(), &current.color,
                                        sizeof(ColorState)) == 0;
    if (!same_color) {
        current.value_text = make_value_text(current.format, current.color);
        std::memcpy(current.value_text_color.data(), &current.color, sizeof(ColorState));
        current.value_text_format = current.format;
    }
    // While editing, the entry can change without the color changing, so the field text is made
    // again every frame. The flag from the previous call adds one more refresh after editing ends,
    // which brings the color's own text back.
    if (!same_color || edit.active || current.value_field_text_editing)
        current.value_field_text =
            make_value_field_text(current.format, current.value_text, edit.active, edit.text);
    current.value_field_text_editing = edit.active;
}

}  // namespace

// The texts are refreshed first because both the drawing and the click handling read them. Clicks
// are handled last, so a click that starts editing shows from the next draw on.
void draw_value_field(AppState& app) {
    refresh_value_texts(app.current, app.edit);

    // While picking or with the format menu open, the field is still drawn but takes no hover,
    // tooltip or click.
    const bool live = !app.interaction.picking && !app.interaction.format_menu_open;
    constexpr Rect box = layout::value_field_box;
    const Rect field = content_rect(app.frame, box);
    const Rect button = content_rect(app.frame, layout::value_button_box);
    const bool on_button = live && mouse_inside(app.frame, button);
    // The button is tested first, so a point in both rectangles belongs to the button and one
    // press cannot both apply and start editing.
    const bool on_field = live && !on_button && mouse_inside(app.frame, field);

    const Rgba fill = app.edit.active ? theme::field_edit : theme::control;
    Rgba outline = app.edit.active ? editing_outline : theme::border_faint;
    // The error color replaces the editing outline too, until 0.9 seconds after error_time.
    if (app.frame.start - app.edit.error_time < error_outline_seconds) outline = theme::error;
    fill_round_rect(app, field, field_radius, fill);
    hairline_round_rect(app, field, field_radius, outline);

    const std::string& text = app.current.value_field_text;
    const float size = fit_value_text_size(
        [&](float s) { return text_width(app, text, s, false); });
    const float text_w = text_width(app, text, size, false);
    const float ox = app.frame.origin_x;
    const float oy = app.frame.origin_y;
    if (app.edit.active && app.edit.select_all && !text.empty()) {
        // Reaches 3 units past the text on each side: it starts at 21 where the text starts at 24,
        // and is text_w + 6 wide.
        fill_round_rect(app, {ox + 21, oy + 259, text_w + 6, 18}, 3, selection_fill);
    }
    draw_text(app, text, ox + 24, oy + layout::bottom_row_centre_y, size, false, theme::text, 0);
    // The caret blinks: shown the first quarter second of every half second.
    const double blink = 2 * app.frame.start;
    if (app.edit.active && !app.edit.select_all && blink - std::floor(blink) < 0.5) {
        // The caret stands after the last character, where typing appends and Backspace removes.
        // Dividing by pixel_scale keeps it one physical pixel wide at every scale.
        snapped_rect(app, ox + 25 + text_w, oy + 261, 1 / app.pixel_scale, caret_height, theme::text);
    }

    if (on_button) fill_round_rect(app, {ox + 273, oy + 259, 20, 18}, 4, theme::control_hover);
    // The check mark has two uses: it is the apply button during editing, and otherwise confirms a
    // recent copy of the values.
    const bool confirmed =
        app.edit.active ||
        copy_confirmation_shown(CopyKind::values, static_cast<CopyKind>(app.current.copy_kind),
                                app.current.copy_time, app.frame.start);
    // The backdrop has to match what was just filled under the icon, or the copy icon's inner part
    // would stand out as a patch.
    draw_copy_button_icon(app, ox + (box.x + box.w - layout::copy_icon_inset),
                          oy + layout::bottom_row_centre_y, confirmed, on_button,
                          on_button ? theme::control_hover : fill);

    if (on_button) {
        app.cursor.request = CursorShape::pointing_hand;
        request_tooltip(app.tooltip, app.edit.active ? "Apply  (Enter)" : "Copy values  (Ctrl+C)", button);
        if (clicked(app, on_button)) {
            if (app.edit.active) {
                apply_entry_text(app);
            } else {
                copy_value_text(app);
            }
        }
    } else if (on_field) {
        app.cursor.request = CursorShape::text;
        if (!app.edit.active) {
            request_tooltip(app.tooltip, "Click to type a value  |  Ctrl+V pastes a color", field);
            if (clicked(app, on_field)) {
                app.edit.active = true;
                // Editing opens with everything selected, so the first allowed character replaces
                // the old value. A later press in the field drops the selection and keeps the
                // text.
                app.edit.select_all = true;
                // Starts from the plain value text, not from value_field_text, which is composed
                // for display.
                app.edit.text = app.current.value_text;
            }
        } else if (app.frame.left_pressed) {
            app.edit.select_all = false;
        }
    }
}
