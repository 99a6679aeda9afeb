// The palette strip, a clipped and smoothly scrolled row of slots, and its
// scrollbar. Slot clicks store, use and clear colors and rewrite the file.
#include <cmath>

#include "app/frame_steps.h"
#include "app/hit_test.h"
#include "app/input_mapping.h"
#include "app/layout.h"
#include "app/panels.h"
#include "app/theme.h"
#include "app/widgets.h"
#include "store/palette_click.h"
#include "store/palette_sync.h"

namespace {

// Eight 20-unit slots fill the strip with seven equal gaps.
constexpr float slot_size = 20;
constexpr float slot_pitch = (layout::palette_strip_box.w - slot_size) / 7.0f;
constexpr int visible_slots = 9;  // the ninth shows in part while scrolling
constexpr float slot_radius = 5;
constexpr float slot_checker_cell = 5;
constexpr float slot_hover_margin = 1;
constexpr float scrollbar_radius = 2.5f;

constexpr Rgba slot_hover_outline = {1, 1, 1, 0.6f};
constexpr Rgba thumb_active = theme::rgb(190, 190, 195);
constexpr Rgba thumb_idle = theme::rgb(112, 112, 118);

void handle_slot_press(AppState& app, int slot, const Rgba8& rgba8) {
    const PaletteButtons pressed{app.frame.left_pressed, shell::mouse_pressed(shell::MouseButton::middle),
                                 shell::mouse_pressed(shell::MouseButton::right)};
    if (app.interaction.drag.kind != DragKind::none || !(pressed.left || pressed.middle || pressed.right)) {
        return;
    }
    const PaletteAction action = handle_palette_slot(app.palette, slot, pressed, rgba8);
    if (action.kind == PaletteActionKind::use_color) {
        app.current.color.set_rgb8(action.color.r, action.color.g, action.color.b);
        app.current.color.alpha = static_cast<float>(action.color.a) / 255.0f;
    }
    if (action.write_file) {
        palette_slot_changed(app.palette_sync, app.palette, slot, app.frame.start);
        // The folder took this save: the state file that failed before may
        // now be saved too.
        if (app.palette_sync.problem.empty() && !app.state_files.problem.empty()) {
            app.state_files.retry = true;
        }
    }
}

}  // namespace

void draw_palette_strip(AppState& app, const Rgba8& rgba8) {
    constexpr Rect box = layout::palette_strip_box;
    const Rect strip = content_rect(app.frame, box);
    // One unit around the strip as well, so that the slots' outlines are not cut.
    set_clip(app, content_rect(app.frame, grown(box, 1)));
    const int first = static_cast<int>(std::floor(app.palette_view.scroll_pos));
    for (int j = 0; j < visible_slots; ++j) {
        const int n = first + j;
        if (n >= palette_slot_count) break;
        if (n < 0) continue;
        const Rect slot = content_rect(
            app.frame, box.x + slot_pitch * (static_cast<float>(n) - app.palette_view.scroll_pos), box.y,
            slot_size, slot_size);
        const bool hovered = app.frame.interactive && mouse_inside(app.frame, slot, slot_hover_margin) &&
                             mouse_inside(app.frame, strip, slot_hover_margin);
        const PaletteSlot& held = app.palette.slots[n];
        if (held.filled) {
            checker_round_rect(app, slot, slot_radius, slot_checker_cell,
                               rgba_from8({held.r, held.g, held.b, held.a}));
        } else {
            fill_round_rect(app, slot, slot_radius, hovered ? theme::control_hover : theme::control);
        }
        hairline_round_rect(app, slot, slot_radius, hovered ? slot_hover_outline : theme::border_faint);
        if (!hovered) continue;
        request_tooltip(app.tooltip,
                        held.filled ? "Click: use  |  Right-click: replace  |  Middle-click: clear"
                                    : "Click to save the current color",
                        slot);
        handle_slot_press(app, n, rgba8);
    }
    set_clip(app, std::nullopt);
}

void draw_palette_scrollbar(AppState& app) {
    const Rect track = content_rect(app.frame, layout::scrollbar_box);
    // A save that fails turns the track red, seen without hovering; its
    // tooltip says why.
    const std::string& sign = save_sign_text(app);
    fill_round_rect(app, track, scrollbar_radius, sign.empty() ? theme::control : theme::error);
    const bool hovered = app.interaction.drag.kind == DragKind::none && app.frame.interactive &&
                         mouse_inside(app.frame, track, scrollbar_press_margin);
    const bool active = app.interaction.drag.kind == DragKind::scrollbar || hovered;
    const Rect thumb{track.x + app.palette_view.scroll_pos / palette_scroll_limit * scrollbar_thumb_travel,
                     track.y, scrollbar_thumb_width, track.h};
    fill_round_rect(app, thumb, scrollbar_radius, active ? thumb_active : thumb_idle);
    if (hovered) {
        request_tooltip(
            app.tooltip,
            sign.empty() ? "Scroll through the 100 color slots (the mouse wheel works too)" : sign.c_str(),
            track);
    }
}
