/*
 * Draws the window's top bar and handles its buttons in one pass, so the rectangle that is drawn
 * is also the one that is hit-tested. draw_header paints the background, icon, title and version,
 * then goes through the buttons from left to right: hover test, highlight, icon, tooltip, press. A
 * press goes to press_header_button, which flips a setting in AppState or calls the desktop layer.
 * It is handled after the button is drawn, so a flipped setting changes the icon from the next
 * call on.
 */
#include "app/header.h"

#include <limits>
#include <string>

#include "app/app_state.h"
#include "app/layout.h"
#include "app/theme.h"
#include "desktop/desktop.h"
#include "draw/shapes.h"
#include "draw/text.h"
#include "text/version.h"

namespace {

constexpr const char* title_text = "Zedudoz Color Picker";
// Replaces the plain background as the cut color under a hovered button, where the translucent
// highlight has changed what lies behind the icon. It has to follow changes to that highlight.
constexpr Rgba hover_cut = theme::rgb(50, 50, 48);

// The right and bottom edges are excluded, so a mouse exactly on the border of two neighbouring
// buttons hits only the right one.
bool inside(const AppState& app, float x, float y, float w, float h) {
    return app.frame.mouse_x >= x && app.frame.mouse_x < x + w && app.frame.mouse_y >= y &&
           app.frame.mouse_y < y + h;
}

// A half-filled circle made by covering: a full disc, then a rectangle in the cut color over its
// right half, then a ring that restores the outline. The order matters, and cut must match what is
// behind the icon or the rectangle shows.
void draw_dim_icon(const AppState& app, float cx, Rgba icon, Rgba cut) {
    fill_round_rect(app, {cx - 5, 11, 10, 10}, 5, icon);
    fill_round_rect(app, {cx, 10, 6.5f, 12}, 0, cut);
    draw_ring(app, cx, 16, 5, 1.2f, icon);
}

// The pin is described upright around (px, py) and rotated by the cosine c and sine s, about 34
// degrees clockwise on screen. The top of the head, (0, -5.5), lands about 3.1 to the right of and
// 4.5 above the pivot.
void draw_pin_icon(const AppState& app, float cx, Rgba icon) {
    constexpr float c = 0.8253356f;
    constexpr float s = 0.5646425f;
    const float px = cx + 1;
    const float py = 16;
    auto line = [&](float a0, float b0, float a1, float b1, float width) {
        draw_segment(app, px + a0 * c - b0 * s, py + a0 * s + b0 * c, px + a1 * c - b1 * s,
                     py + a1 * s + b1 * c, width, icon);
    };
    line(0, -5.5f, 0, -2.2f, 4);
    line(-3.8f, 0, 3.8f, 0, 1.3f);
    line(0, 0.5f, 0, 6.5f, 1.2f);
}

// The maximized form shows two overlapping windows. The front one is first filled with the cut
// color to hide the lines of the back one, so the back must be drawn first.
void draw_maximize_icon(const AppState& app, float cx, Rgba icon, Rgba cut, bool maximized) {
    if (maximized) {
        stroke_round_rect(app, {cx - 2.5f, 10.5f, 8, 8}, 1.5f, 1.2f, icon);
        fill_round_rect(app, {cx - 5.5f, 13.5f, 8, 8}, 1.5f, cut);
        stroke_round_rect(app, {cx - 5.5f, 13.5f, 8, 8}, 1.5f, 1.2f, icon);
    } else {
        stroke_round_rect(app, {cx - 4.5f, 11.5f, 9, 9}, 1.5f, 1.2f, icon);
    }
}

// Changes only the stored key of the cached plane, to extreme values; no texture is released or
// redrawn here.
void empty_plane_cache(AppState& app) {
    app.area.plane_kind = 255;
    app.area.plane_param1 = std::numeric_limits<float>::max();
    app.area.plane_param2 = std::numeric_limits<float>::max();
}

// The first two cases change settings kept in AppState; the other three only call the desktop
// layer and record nothing here.
void press_header_button(AppState& app, HeaderButton button) {
    switch (button) {
        case HeaderButton::dim:
            app.settings.dim_outside_range = !app.settings.dim_outside_range;
            // The planes were drawn with the old rule.
            empty_plane_cache(app);
            break;
        case HeaderButton::on_top:
            app.settings.always_on_top = !app.settings.always_on_top;
            // Runs after the flip, so the desktop receives the new value.
            desktop::apply_topmost(app.settings.always_on_top);
            break;
        case HeaderButton::minimize:
            desktop::minimize_window();
            break;
        case HeaderButton::maximize:
            desktop::toggle_maximize();
            break;
        case HeaderButton::close:
            desktop::close_window();
            break;
    }
}

}  // namespace

void draw_header(AppState& app) {
    const float w = app.frame.view_w;
    constexpr float button_w = layout::header_button_width;
    fill_round_rect(app, {0, 0, w, header_height}, 0, theme::background);
    // The line lies just below the header and is one unit divided by the pixel scale high: 0.5
    // units at a scale of 2.
    snapped_rect(app, 0, header_height, w, 1 / app.pixel_scale, theme::border_faint);

    shell::draw_texture_rect(app.textures.header_icon, 8, 7, 18, 18, shell::Color8{255, 255, 255, 255});

    draw_text(app, title_text, 32, 16, 12, true, theme::text, 0);
    // Measured with the same size and weight as the title is drawn, or the version text after it
    // would overlap or drift away.
    const float title_w = text_width(app, title_text, 12, true);
    draw_text(app, program_version, 32 + title_w + 8, 16, 11, false,
              theme::with_alpha(theme::text_dim, 0.7f), 0);

    // Asked from the desktop on each draw rather than remembered from a press, so the icon follows
    // the state the desktop reports.
    const bool maximized = desktop::window_is_maximized();
    for (int k = 0; k < header_button_count; ++k) {
        const auto button = static_cast<HeaderButton>(k);
        // Five buttons of 40 units take the last 200: at a view width of 520 they start at 320,
        // 360, 400, 440 and 480. The centre cx is 20 further right.
        const float bx = w - layout::header_buttons_width + button_w * static_cast<float>(k);
        const float cx = w - (layout::header_buttons_width - button_w / 2) + button_w * static_cast<float>(k);
        // While a screen pick runs no button counts as hovered, which also blocks presses, since a
        // press requires hover.
        const bool hovered = !app.interaction.picking && inside(app, bx, 0, button_w, header_height);
        Rgba icon = theme::text_dim;
        Rgba cut = theme::background;
        if (hovered) {
            fill_round_rect(app, {bx, 0, button_w, header_height}, 0,
                            button == HeaderButton::close ? theme::close_hover
                                                          : theme::with_alpha(theme::white, 0.09f));
            icon = theme::white;
            cut = hover_cut;
        }
        switch (button) {
            case HeaderButton::dim: {
                const bool on = app.settings.dim_outside_range;
                // An enabled setting shows pure white, hovered or not; a disabled one takes the
                // hover-dependent color at 70 % opacity.
                draw_dim_icon(app, cx, on ? theme::white : theme::with_alpha(icon, 0.7f), cut);
                if (hovered) {
                    app.tooltip.text = on ? "Dim colors outside the displayable range: on"
                                          : "Dim colors outside the displayable range: off";
                    app.tooltip.rect = {bx, 0, button_w, header_height};
                }
                break;
            }
            case HeaderButton::on_top: {
                const bool on = app.settings.always_on_top;
                draw_pin_icon(app, cx, on ? theme::white : theme::with_alpha(icon, 0.7f));
                if (hovered) {
                    std::string tip = on ? "Always on top: on" : "Keep window on top";
                    // The note affects only the tooltip; a press still flips the setting.
                    if (!desktop::topmost_available()) tip += " (not available on this desktop)";
                    app.tooltip.text = std::move(tip);
                    app.tooltip.rect = {bx, 0, button_w, header_height};
                }
                break;
            }
            case HeaderButton::minimize:
                draw_segment(app, cx - 4.5f, 16, cx + 4.5f, 16, 1.2f, icon);
                break;
            case HeaderButton::maximize:
                draw_maximize_icon(app, cx, icon, cut, maximized);
                break;
            case HeaderButton::close:
                draw_segment(app, cx - 4, 12, cx + 4, 20, 1.2f, icon);
                draw_segment(app, cx - 4, 20, cx + 4, 12, 1.2f, icon);
                break;
        }
        // A drag already under way keeps the buttons from reacting.
        if (hovered && app.frame.left_pressed && app.interaction.drag.kind == DragKind::none) {
            press_header_button(app, button);
        }
    }
}
