// The "Pick Screen" button and the format button that opens the format menu.
#include "app/actions.h"
#include "app/layout.h"
#include "app/panels.h"
#include "app/theme.h"
#include "app/widgets.h"
#include "draw/text.h"
#include "text/format_catalogue.h"

namespace {

constexpr float button_radius = 5;
constexpr float caption_size = 11.5f;
constexpr float chevron_width = 1.4f;

}  // namespace

// The pointer test uses the same rectangle that is drawn. Outside it the function returns before
// the tooltip request and the click check.
void draw_pick_screen_button(AppState& app) {
    constexpr Rect box = layout::pick_screen_button_box;
    const Rect rect = content_rect(app.frame, box);
    const bool hovered = app.frame.interactive && mouse_inside(app.frame, rect);
    fill_round_rect(app, rect, button_radius, hovered ? theme::white : theme::light_button);
    // The anchor is the middle of the box, and the last argument, 0.5, centres the caption on it;
    // 0 would start the text there, as the format name below does.
    draw_text(app, "Pick Screen", app.frame.origin_x + (box.x + box.w / 2),
              app.frame.origin_y + (box.y + box.h / 2), caption_size, true, theme::light_button_text, 0.5f);
    if (!hovered) return;
    request_tooltip(app.tooltip, "Pick a color from anywhere on screen  (P)", rect);
    if (clicked(app, hovered)) start_picking(app);
}

void draw_format_button(AppState& app) {
    const Rect rect = content_rect(app.frame, layout::format_button_box);
    // An open menu is not part of this test, so a click on the button while the menu is open still
    // counts and closes it through the toggle at the end.
    const bool hovered = !app.interaction.picking && !app.edit.active && mouse_inside(app.frame, rect);
    panel_round_rect(app, rect,
                     hovered || app.interaction.format_menu_open ? theme::control_hover : theme::control,
                     theme::border_faint);
    draw_text(app, format_name(app.current.format), app.frame.origin_x + 419, app.frame.origin_y + 71,
              caption_size, false, theme::text, 0);
    const float ox = app.frame.origin_x;
    const float oy = app.frame.origin_y;
    // Both strokes share the point (494, 72.8), so they join into a chevron 7 wide and 3.6 high.
    draw_segment(app, ox + 490.5f, oy + 69.2f, ox + 494, oy + 72.8f, chevron_width, theme::text_dim);
    draw_segment(app, ox + 494, oy + 72.8f, ox + 497.5f, oy + 69.2f, chevron_width, theme::text_dim);
    if (clicked(app, hovered)) app.interaction.format_menu_open = !app.interaction.format_menu_open;
}
