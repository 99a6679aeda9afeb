// The frame cycle's side of the two files: the state file read at startup
// and written when the saved settings change, the palette read at startup
// and kept in step with the file that other running copies share.
#include <optional>

#include "app/app_state.h"
#include "app/frame_steps.h"
#include "shell/window.h"
#include "store/file_save.h"
#include "store/palette_sync.h"
#include "store/program_paths.h"
#include "store/state_file.h"

namespace {

StateRecord settings_record(const AppState& app, const Rgba8& rgba8) {
    return StateRecord{static_cast<uint8_t>(app.settings.always_on_top),
                       static_cast<uint8_t>(app.settings.dim_outside_range),
                       static_cast<uint8_t>(app.current.format),
                       rgba8.r, rgba8.g, rgba8.b, rgba8.a};
}

}  // namespace

void load_saved_state(AppState& app) {
    app.state_files.folder = find_state_folder();
    // The self-test checks a build; it leaves a user's own folder alone.
    app.state_files.may_write = app.state_files.folder.portable || !app.self_test.dir;
    const std::filesystem::path path = state_file_in(app.state_files.folder);
    TextFileRead read;
    if (const std::optional<StateRecord> loaded = load_state(path, &read)) {
        app.current.format = static_cast<ColorFormat>(loaded->format);
        app.settings.always_on_top = loaded->always_on_top != 0;
        app.settings.dim_outside_range = loaded->dim_outside_range != 0;
        app.current.color.set_rgb8(loaded->r, loaded->g, loaded->b);
        app.current.color.alpha = static_cast<float>(loaded->a) / 255.0f;
    }
    if (read.bad()) app.state_files.notice = unreadable_text(path, read);
    // A zero color, so that the first frame writes the file.
    app.settings.saved = settings_record(app, Rgba8{0, 0, 0, 0});
}

void load_saved_palette(AppState& app) {
    start_palette_sync(app.palette_sync, app.palette, app.state_files.folder.dir, app.state_files.may_write);
}

void sync_palette_file(AppState& app) { palette_sync_step(app.palette_sync, app.palette, app.frame.start); }

void save_state_if_changed(AppState& app, const Rgba8& rgba8) {
    const StateRecord current = settings_record(app, rgba8);
    const bool left_held = shell::mouse_down(shell::MouseButton::left);
    const bool retry = app.state_files.retry && !app.interaction.picking && !left_held;
    if (!retry && !state_needs_write(current, app.settings.saved, app.interaction.picking, left_held)) return;
    app.state_files.retry = false;
    // Recorded before writing: a failed write is not retried until
    // something changes again.
    app.settings.saved = current;
    if (!app.state_files.may_write) return;
    const std::filesystem::path path = state_file_in(app.state_files.folder);
    const FileSave save = save_state(path, current);
    app.state_files.problem = save.written ? std::string() : save.problem;
    if (save.set_aside) app.state_files.notice = set_aside_text(path, *save.set_aside);
    if (save.written) retry_failed_palette_write(app.palette_sync, app.palette, app.frame.start);
}

const std::string& save_sign_text(const AppState& app) {
    // Drawn every frame: a reference, not a copy.
    for (const std::string* text :
         {&app.palette_sync.problem, &app.state_files.problem, &app.palette_sync.notice}) {
        if (!text->empty()) return *text;
    }
    return app.state_files.notice;
}
