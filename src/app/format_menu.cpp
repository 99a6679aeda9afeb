// The format menu over the panels: fifteen cells, three per row; a click on
// a cell chooses its format, a click elsewhere or Escape closes the menu.
#include "app/frame_steps.h"
#include "app/layout.h"
#include "app/theme.h"
#include "app/widgets.h"
#include "draw/text.h"
#include "shell/window.h"
#include "text/format_catalogue.h"

namespace {

constexpr float menu_radius = 8;
constexpr float shadow_blur = 24;
constexpr Rgba shadow_color = {0, 0, 0, 0.7f};
constexpr int cells_per_row = 3;
// Three cells of this width make 170 units, the panel's 178 less 4 on either side; five rows of 20
// likewise fill its 108 less 8.
constexpr float cell_w = 56.666668f;
constexpr float cell_h = 20;
constexpr float cell_radius = 4;
constexpr Rgba cell_hover = {1, 1, 1, 0.09f};
constexpr float cell_text_size = 11;
constexpr float close_margin = 2;

}  // namespace

// Draws the menu and handles its input in one pass, so hit testing uses the very rectangles drawn
// this frame. Nothing is drawn or read while the menu is closed.
void draw_format_menu(AppState& app) {
    if (!app.interaction.format_menu_open) return;
    // Drawn before the panel so that the panel covers its middle and only the soft rim shows.
    ShapeStyle shadow;
    shadow.radius = menu_radius;
    shadow.blur = shadow_blur;
    draw_shape(app, content_rect(app.frame, 316, 80.8f, 202, 132), shadow, shadow_color);
    const Rect panel = content_rect(app.frame, 328, 88, 178, 108);
    fill_round_rect(app, panel, menu_radius, theme::field_edit);
    hairline_round_rect(app, panel, menu_radius, theme::border);

    // Stays empty when the mouse is on the rim around the cells; a press there neither chooses a
    // format nor closes the menu.
    std::optional<ColorFormat> hovered_format;
    for (int k = 0; k < color_format_count; ++k) {
        const ColorFormat format = all_formats[k];
        // Cells fill row by row: k = 4 gives column 1, row 1, so x is 332 + 56.67 = 388.67 and y
        // is 92 + 20 = 112.
        const Rect cell = content_rect(app.frame, 332 + cell_w * static_cast<float>(k % cells_per_row),
                                       92 + cell_h * static_cast<float>(k / cells_per_row), cell_w, cell_h);
        const bool hovered = mouse_inside(app.frame, cell);
        const bool current = format == app.current.format;
        if (hovered) {
            fill_round_rect(app, cell, cell_radius, cell_hover);
            hovered_format = format;
        }
        draw_text(app, format_name(format), cell.x + 6, cell.y + cell_h * 0.5f, cell_text_size,
                  current, hovered || current ? theme::white : theme::text_dim, 0);
    }

    // A press on the format button is exempt from the outside-click rule, so it does not close the
    // menu here.
    const Rect format_button = content_rect(app.frame, layout::format_button_box);
    if (hovered_format && app.frame.left_pressed) {
        app.current.format = *hovered_format;
        app.interaction.format_menu_open = false;
    } else if (app.frame.left_pressed && !mouse_inside(app.frame, panel, close_margin) &&
               !mouse_inside(app.frame, format_button)) {
        app.interaction.format_menu_open = false;
    } else if (shell::key_pressed(shell::Key::escape)) {
        app.interaction.format_menu_open = false;
    }
}
