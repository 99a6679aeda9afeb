// The frame cycle's side of the two files: the state file read at startup
// and written when the saved settings change, the palette read at startup.
#include <optional>

#include "app/app_state.h"
#include "app/frame_steps.h"
#include "color/display_range.h"
#include "shell/window.h"
#include "store/palette_file.h"
#include "store/program_paths.h"
#include "store/state_file.h"

namespace {

StateRecord settings_record(const AppState& app, const Rgba8& rgba8) {
    return StateRecord{static_cast<uint8_t>(app.always_on_top),
                       static_cast<uint8_t>(dim_out_of_range.load()),
                       static_cast<uint8_t>(app.format),
                       rgba8.r, rgba8.g, rgba8.b, rgba8.a};
}

}  // namespace

void load_saved_state(AppState& app) {
    if (const std::optional<StateRecord> loaded = load_state(state_file_path())) {
        app.format = static_cast<ColorFormat>(loaded->format);
        app.always_on_top = loaded->always_on_top != 0;
        dim_out_of_range.store(loaded->dim_out_of_range != 0);
        app.color.set_rgb8(loaded->r, loaded->g, loaded->b);
        app.color.alpha = static_cast<float>(loaded->a) / 255.0f;
    }
    // A zero color, so that the first frame writes the file.
    app.saved_settings = settings_record(app, Rgba8{0, 0, 0, 0});
}

void load_saved_palette(AppState& app) { load_palette(app.palette, palette_file_path()); }

void save_state_if_changed(AppState& app, const Rgba8& rgba8) {
    const StateRecord current = settings_record(app, rgba8);
    if (!state_needs_write(current, app.saved_settings, app.picking,
                           shell::mouse_down(shell::MouseButton::left))) {
        return;
    }
    // Recorded before writing: a failed write is not retried until
    // something changes again.
    app.saved_settings = current;
    save_state(state_file_path(), current);
}
