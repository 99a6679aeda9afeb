// The frame's pointer steps: whether the window takes pointer input, the press
// that starts a drag, the mouse wheel and the drag itself.
#include "app/app_state.h"
#include "app/color_area.h"
#include "app/frame_steps.h"
#include "app/hit_test.h"
#include "app/input_mapping.h"
#include "color/convert.h"
#include "shell/window.h"

namespace {

// Passes through gray_level's 8-bit result, so wheel steps start from a whole level even if a drag
// left the color between two.
uint8_t current_gray(const ColorState& color) {
    const Rgb rgb = color.current_rgb();
    return gray_level(rgb.r, rgb.g, rgb.b);
}

void set_gray(ColorState& color, float level) { color.set_rgb(level, level, level); }

}  // namespace

// Has to run before the wheel step, which reads both the interactive flag and the drag set here.
void update_interactive_and_press(AppState& app) {
    app.frame.interactive =
        !(app.interaction.picking || app.interaction.format_menu_open) && !app.edit.active;
    if (!app.edit.active && app.frame.left_pressed && app.interaction.drag.kind == DragKind::none &&
        app.frame.interactive) {
        // A press that hits nothing stores DragKind::none, leaving the state as it was. A hit is
        // kept until the button is released, so the mouse may leave the control while dragging.
        app.interaction.drag = press_target(pointer_scene(app));
    }
}

void handle_mouse_wheel(AppState& app) {
    // Only the direction is used: a movement of 3 in one frame still counts as a single notch.
    const float s = wheel_sign(shell::mouse_wheel());
    // The wheel is ignored during a drag, so the two cannot change the color in the same frame.
    if (s == 0 || !app.frame.interactive || app.interaction.drag.kind != DragKind::none) return;

    const WheelTarget target = wheel_target(pointer_scene(app));
    ColorState& color = app.current.color;
    switch (target.kind) {
        case WheelKind::first_strip:
            if (app.current.format == ColorFormat::GRAY) {
                set_gray(color, wheeled_gray(current_gray(color), s));
            } else {
                // Steps the stored hue instead of deriving it from RGB, because a gray has no hue
                // there to step from. The other color values follow only once set_from_hsv is
                // called.
                color.hsv_h = wheeled_hue(color.hsv_h, s);
                color.set_from_hsv();
            }
            break;
        case WheelKind::alpha_strip:
            color.alpha = wheeled_fraction(color.alpha, byte_step, s);
            break;
        case WheelKind::palette:
            // Only the target moves; animate_palette_scroll brings the visible position after it.
            app.palette_view.scroll_target = wheeled_scroll_target(app.palette_view.scroll_target, s);
            break;
        case WheelKind::channel: {
            const ChannelSlider& slider = app.current.sliders[target.channel];
            const float step = channel_wheel_step(app.current.format, slider.label);
            // The step starts from the slider's stored position, not from a value read back from
            // the color, so the sliders must already match the current format.
            color.set_channel(app.current.format, target.channel, wheeled_fraction(slider.position, step, s));
            break;
        }
        case WheelKind::none:
            break;
    }
}

void update_drag(AppState& app) {
    // Tested before the drag is applied, so the frame that sees the release ends the drag without
    // moving the value again.
    if (!shell::mouse_down(shell::MouseButton::left)) {
        app.interaction.drag = {};
        return;
    }
    ColorState& color = app.current.color;
    switch (app.interaction.drag.kind) {
        case DragKind::area:
            drag_color_area(app);
            break;
        case DragKind::first_strip: {
            const float v = strip_drag_fraction(app.frame.mouse_y, app.frame.origin_y);
            if (app.current.format == ColorFormat::GRAY) {
                // Takes the fraction unrounded, unlike the wheel, which moves by whole gray
                // levels.
                set_gray(color, v);
            } else {
                color.hsv_h = strip_hue(v);
                color.set_from_hsv();
            }
            break;
        }
        case DragKind::alpha_strip:
            color.alpha = strip_drag_fraction(app.frame.mouse_y, app.frame.origin_y);
            break;
        case DragKind::channel:
            // Only the mouse's x matters here; moving up or down off the row does not disturb the
            // drag. The index is the row that press_target found, and it selects both the channel
            // and its track.
            color.set_channel(app.current.format, app.interaction.drag.channel,
                              track_drag_fraction(app.frame.mouse_x,
                                                  app.current.slider_rects[app.interaction.drag.channel]));
            break;
        case DragKind::scrollbar:
            // Position and target are set together so that the thumb stays under the mouse; with
            // the target alone it would lag behind while the easing caught up.
            app.palette_view.scroll_target = app.palette_view.scroll_pos =
                scrollbar_drag_position(app.frame.mouse_x, app.frame.origin_x);
            break;
        case DragKind::none:
            break;
    }
}
