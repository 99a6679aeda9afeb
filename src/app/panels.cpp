// The content block's controls in their drawing order; each handles its own
// clicks as it is drawn.
#include "app/panels.h"

#include "app/color_area.h"
#include "app/frame_steps.h"

void draw_panels(AppState& app, const Rgba8& rgba8) {
    draw_color_area(app);
    draw_strips(app, rgba8);
    draw_swatches(app, rgba8);
    draw_pick_screen_button(app);
    draw_format_button(app);
    draw_channel_rows(app);
    draw_palette_strip(app, rgba8);
    draw_palette_scrollbar(app);
    draw_value_field(app);
    draw_hex_button(app, rgba8);
}
