/*
 * Brings the app state from empty to ready for the first frame: drawing material, fonts, color and
 * format, saved files, window icons, textures and sliders. The order carries data forward.
 * Defaults come first so that the state file can replace them, the state file's folder is then
 * used for the palette, and the loaded color decides the first hue plane and sliders. A failure to
 * create the shape material or to decode the built-in picture ends the start with an error text;
 * other steps carry on without a check here.
 */
#include <cstdlib>
#include <span>
#include <vector>

#include "app/app.h"
#include "app/app_state.h"
#include "app/frame_steps.h"
#include "color/planes.h"
#include "desktop/desktop.h"
#include "draw/shapes.h"
#include "draw/text.h"
#include "shell/builtin_image.h"
#include "shell/gfx.h"
#include "shell/image.h"

namespace {

// A texture of w x h pixels filled by one of the color model's fillers.
template <typename Filler>
shell::Texture make_texture(int w, int h, Filler&& fill) {
    // Four bytes per pixel, all zero before the filler runs. The sizes are widened before
    // multiplying so that the product is not computed in int.
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    fill(std::span<uint8_t>(pixels));
    return shell::create_texture(w, h, pixels.data());
}

}  // namespace

bool startup(AppState& app, std::string* error) {
    // The shape material.
    std::string material_error;
    // The error pointer must be valid, since both failure paths write through it unchecked.
    if (!create_shape_material(&app.shape_material, &material_error)) {
        *error = material_error;
        return false;
    }

    // Fonts.
    app.regular_font = find_system_font(regular_font_candidates, FontWeight::regular);
    // A missing font does not stop the start; without the regular one, for example, the channel
    // rows write "d" for degrees.
    app.bold_font = find_system_font(bold_font_candidates, FontWeight::bold);
    app.pixel_scale = 1.0f;

    // The default color and format.
    app.current.color = ColorState::default_record();
    app.current.format = ColorFormat::RGBA;

    // The state file. The self-test's switch is read first: it decides
    // whether the run may write its files.
    if (const char* dir = std::getenv("ORL_SMOKE_DIR")) app.self_test.dir = dir;
    // Must follow the defaults, which stay in force when no state can be loaded, and precede
    // load_saved_palette, which uses the folder and the write permission set here.
    load_saved_state(app);

    // The rest of the state.
    app.settings.saved = StateRecord{static_cast<uint8_t>(app.settings.always_on_top),
                                     static_cast<uint8_t>(app.settings.dim_outside_range),
                                     static_cast<uint8_t>(app.current.format), 0, 0, 0, 0};
    // Set to the opposite of the setting, so the two differ after startup whichever way the
    // setting was loaded.
    app.window.topmost_applied = !app.settings.always_on_top;
    app.interaction.drag = {};
    app.interaction.picking = false;
    app.edit.active = false;
    app.edit.select_all = false;
    app.interaction.format_menu_open = false;
    app.picker.saved_color.reset();
    app.current.copy_kind = 0;
    app.current.copy_time = never;
    app.edit.error_time = never;
    // Taken after the state file is loaded, so "New" and "Current" start out as the same color.
    app.current.last_copied = app.current.color.current_rgba8();

    // The palette file.
    app.palette = Palette{};
    load_saved_palette(app);

    // Palette view and window upkeep.
    app.palette_view.scroll_pos = 0;
    app.palette_view.scroll_target = 0;
    app.window.title_bar_styled = desktop::style_title_bar();
    // The built-in picture, decoded once: the window icons here, the header
    // icon below.
    std::optional<shell::Image> picture = decode_builtin_image();
    // Both the window icons and the header icon are scaled from this picture, so nothing after
    // this point can do without it.
    if (!picture) {
        *error = "Failed to load icon";
        return false;
    }
    std::vector<shell::Image> icons;
    for (int size : {16, 32, 64}) icons.push_back(shell::resize_lanczos3(*picture, size, size));
    shell::set_window_icons(std::move(icons));
    app.window.icons_set = desktop::set_window_icons();
    app.window.subclassed = false;
    app.textures.chart.reset();

    // The header icon.
    shell::Image icon40 = shell::resize_lanczos3(*picture, 40, 40);
    app.textures.header_icon = shell::create_texture(40, 40, icon40.rgba.data());

    // Fixed gradients and the planes.
    app.textures.hue_ramp = make_texture(1, strip_ramp_length, fill_hue_ramp);
    app.textures.gray_ramp = make_texture(1, strip_ramp_length, fill_gray_ramp);
    app.textures.alpha_ramp = make_texture(1, strip_ramp_length, fill_alpha_ramp);
    // This ramp runs across, many pixels wide and one high; the other four are one pixel wide and
    // run down.
    app.textures.white_ramp = make_texture(area_ramp_length, 1, fill_white_ramp);
    app.textures.black_ramp = make_texture(1, area_ramp_length, fill_black_ramp);
    // The hue the plane is filled with is also recorded in hsl_plane_hue below; the two must
    // agree, or the record would describe a different plane from the one in the texture.
    const float hue = app.current.color.hsv_h;
    app.textures.hsl_plane =
        make_texture(plane_size, plane_size, [hue](std::span<uint8_t> out) { fill_hsl_plane(hue, out); });
    app.textures.gray_plane = make_texture(plane_size, plane_size, fill_gray_plane);
    // Created without pixels, unlike the planes above, so it has nothing to show until something
    // is uploaded.
    app.textures.format_plane = shell::create_texture(plane_size, plane_size, nullptr);
    app.area.hsl_plane_hue = app.current.color.hsv_h;
    app.area.plane_kind = 255;
    app.area.plane_param1 = std::numeric_limits<float>::max();
    app.area.plane_param2 = std::numeric_limits<float>::max();
    app.area.marker_rgba = {255, 255, 255, 255};
    app.area.marker_format = ColorFormat::RGBA;

    // Channel sliders.
    app.textures.slider_width = 144;
    // The width is set just before because the loop reads it. These textures also start without
    // pixels.
    for (shell::Texture& texture : app.textures.sliders) {
        texture = shell::create_texture(app.textures.slider_width, 1, nullptr);
    }
    app.current.sliders = build_sliders(app.current.format, app.current.color);
    // No real snapshot can equal this, as its format and byte entries are never the lowest 64-bit
    // value. The first rebuild_sliders_if_changed call therefore goes through and fills the slider
    // textures, which building the sliders above does not do.
    app.current.slider_snapshot.fill(std::numeric_limits<int64_t>::min());

    // Frame pacing.
    app.window.refresh_rate = desktop::setup_frame_pacing();

    // The self-test.
    app.self_test.step = 0;
    return true;
}
