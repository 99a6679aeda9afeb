// The hex button: the color's hex code, copied on a click.
#include "app/actions.h"
#include "app/layout.h"
#include "app/panels.h"
#include "app/theme.h"
#include "app/widgets.h"
#include "draw/text.h"
#include "text/copy_text.h"
#include "text/value_text.h"

void draw_hex_button(AppState& app, const Rgba8& rgba8) {
    // Stored before the click is handled, because copy_hex_label gets only the app state and not
    // the 8-bit color.
    app.current.hex_label = make_hex_label(rgba8.r, rgba8.g, rgba8.b, rgba8.a);
    constexpr Rect box = layout::hex_button_box;
    const Rect rect = content_rect(app.frame, box);
    const bool hovered = app.frame.interactive && mouse_inside(app.frame, rect);
    const Rgba fill = hovered ? theme::control_hover : theme::control;
    panel_round_rect(app, rect, fill, theme::border_faint);
    draw_text(app, app.current.hex_label, app.frame.origin_x + (box.x + 10),
              app.frame.origin_y + layout::bottom_row_centre_y, 12.5f, true, theme::text, 0);
    // A screen pick records CopyKind::hex and its time as well, so this button also confirms a
    // copy made by the picker.
    const bool confirmed = copy_confirmation_shown(
        CopyKind::hex, static_cast<CopyKind>(app.current.copy_kind), app.current.copy_time, app.frame.start);
    draw_copy_button_icon(app, app.frame.origin_x + (box.x + box.w - layout::copy_icon_inset),
                          app.frame.origin_y + layout::bottom_row_centre_y, confirmed, hovered, fill);
    // The label and the icon are drawn on each call; only the tooltip and the click depend on the
    // pointer.
    if (!hovered) return;
    request_tooltip(app.tooltip, "Copy hex", rect);
    if (clicked(app, hovered)) copy_hex_label(app);
}
