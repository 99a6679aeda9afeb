// The hex button: the color's hex code, copied on a click.
#include "app/actions.h"
#include "app/panels.h"
#include "app/theme.h"
#include "app/widgets.h"
#include "draw/text.h"
#include "text/copy_text.h"
#include "text/value_text.h"

void draw_hex_button(AppState& app, const Rgba8& rgba8) {
    app.current.hex_label = make_hex_label(rgba8.r, rgba8.g, rgba8.b, rgba8.a);
    const Rect rect = content_rect(app.frame, 314, 256, 192, 24);
    const bool hovered = app.frame.interactive && mouse_inside(app.frame, rect);
    const Rgba fill = hovered ? theme::control_hover : theme::control;
    panel_round_rect(app, rect, fill, theme::border_faint);
    draw_text(app, app.current.hex_label, app.frame.origin_x + 324, app.frame.origin_y + 268, 12.5f, true,
              theme::text, 0);
    const bool confirmed = copy_confirmation_shown(
        CopyKind::hex, static_cast<CopyKind>(app.current.copy_kind), app.current.copy_time, app.frame.start);
    draw_copy_button_icon(app, app.frame.origin_x + 492, app.frame.origin_y + 268, confirmed, hovered, fill);
    if (!hovered) return;
    request_tooltip(app.tooltip, "Copy hex", rect);
    if (clicked(app, hovered)) copy_hex_label(app);
}
