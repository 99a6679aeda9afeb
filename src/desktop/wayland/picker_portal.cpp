// The screen picker on a Wayland session. No client may read the screen or
// move the pointer there, so a pick asks the screenshot portal for a still
// image of the desktop, shows it 1:1 in full-screen windows of our own (the
// shell's overlay) and runs over that image: the loupe is drawn into the
// overlay, the cursor is the overlay's pointer plus the arrow keys' nudges,
// and a left click on the overlay is the pick.
#include <cstdio>
#include <vector>

#include "desktop/linux/backends.h"
#include "desktop/portal_text.h"
#include "desktop/wayland/portal_request.h"
#include "shell/image.h"
#include "shell/overlay.h"
#include "shell/window.h"

namespace desktop::portal {

namespace {

struct PortalPicker {
    bool waiting = false;
    shell::Image image;
    // The cursor: the overlay's pointer as last seen, moved by nudges.
    ScreenPoint cursor;
    bool cursor_known = false;
    // The pointer's motion count and position the cursor was last taken
    // from: a click there picks the nudged cursor.
    uint64_t motions_seen = 0;
    ScreenPoint pointer_seen;
    // zedudoz pick: the process was asked to end (a signal, or the
    // compositor closing the overlay), which ends the pick as Esc does.
    bool asked_to_end = false;
};

PortalPicker g_picker;

bool read_file(const std::string& path, std::vector<uint8_t>* out) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    uint8_t buffer[65536];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) out->insert(out->end(), buffer, buffer + n);
    const bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

// Decodes the screenshot and shows it; why not, when it cannot be read or
// does not cover the desktop.
std::optional<std::string> show_screenshot(const std::string& uri) {
    const std::optional<std::string> path = file_uri_path(uri);
    if (!path) return "the screenshot is not a local file: " + uri;
    std::vector<uint8_t> bytes;
    std::string error;
    shell::Image image;
    if (!read_file(*path, &bytes)) return "the screenshot " + *path + " cannot be read";
    if (!shell::decode_png(bytes.data(), bytes.size(), &image, &error))
        return "the screenshot " + *path + " is not a PNG image";
    const shell::OverlayRect desktop = shell::desktop_bounds();
    if (image.width < desktop.width || image.height < desktop.height)
        return "the screenshot does not cover the screen";
    if (!shell::open_overlay(image)) return "no window can be shown over the screen";
    // Shown at once, loupe or not (zedudoz pick --no-loupe has none).
    shell::present_overlay({}, 0, 0, {});
    g_picker.image = std::move(image);
    return std::nullopt;
}

// Follows the overlay's pointer once it moved since the cursor was taken.
void follow_pointer() {
    const uint64_t motions = shell::overlay_motion_count();
    if (g_picker.cursor_known && motions == g_picker.motions_seen) return;
    if (const std::optional<shell::OverlayPoint> p = shell::overlay_pointer()) {
        g_picker.cursor = {p->x, p->y};
        g_picker.pointer_seen = g_picker.cursor;
        g_picker.motions_seen = motions;
        g_picker.cursor_known = true;
    } else if (!g_picker.cursor_known) {
        // Until the pointer shows over the overlay: the first display's centre.
        const std::vector<shell::OverlayRect> displays = shell::overlay_displays();
        if (!displays.empty())
            g_picker.cursor = {displays[0].x + displays[0].width / 2,
                               displays[0].y + displays[0].height / 2};
    }
}

void end() {
    cancel_request();
    shell::close_overlay();
    g_picker = {};
}

}  // namespace

void start_screen_pick() {
    end();
    g_picker.waiting = true;
    start_request(shell::clock());
}

PickProgress pick_progress() {
    if (!g_picker.waiting) return {};
    const PortalResult result = poll_request(shell::clock());
    switch (result.kind) {
        case PortalResult::Kind::pending: return {PickStage::waiting, 0, 0, 0, {}, false};
        case PortalResult::Kind::color:
            g_picker.waiting = false;
            return {PickStage::chosen, static_cast<float>(result.red),
                    static_cast<float>(result.green), static_cast<float>(result.blue), {}, false};
        case PortalResult::Kind::image: {
            g_picker.waiting = false;
            std::optional<std::string> failure = show_screenshot(result.image_path);
            if (!failure) {
                follow_pointer();
                return {};
            }
            return {PickStage::failed, 0, 0, 0, std::move(*failure), false};
        }
        case PortalResult::Kind::failed: break;
    }
    g_picker.waiting = false;
    return {PickStage::failed, 0, 0, 0, result.failure, result.declined};
}

void stop_screen_pick() { end(); }

void hide_loupe() { shell::close_overlay(); }

ScreenPoint cursor_position() {
    follow_pointer();
    return g_picker.cursor;
}

void move_cursor(ScreenPoint point) {
    follow_pointer();
    g_picker.cursor = point;
}

ScreenCapture capture_screen(int32_t x, int32_t y, int32_t w, int32_t h) {
    ScreenCapture capture = black_capture(w, h);
    const shell::Image& image = g_picker.image;
    const int64_t left = static_cast<int64_t>(x) - w / 2;
    const int64_t top = static_cast<int64_t>(y) - h / 2;
    for (int32_t row = 0; row < h; ++row) {
        const int64_t sy = top + row;
        if (sy < 0 || sy >= image.height) continue;
        for (int32_t column = 0; column < w; ++column) {
            const int64_t sx = left + column;
            if (sx < 0 || sx >= image.width) continue;
            const uint8_t* p = image.rgba.data() + (sy * image.width + sx) * 4;
            uint8_t* q = capture.rgba.data() + (static_cast<size_t>(row) * w + column) * 4;
            q[0] = p[0];
            q[1] = p[1];
            q[2] = p[2];
        }
    }
    return capture;
}

std::optional<ScreenPoint> take_pending_click() {
    const std::optional<shell::OverlayPoint> click = shell::take_overlay_click();
    if (!click) return std::nullopt;
    const ScreenPoint at{click->x, click->y};
    // A click where the pointer was when the cursor was last taken from it
    // picks the cursor, nudges included: the pixel the loupe shows.
    if (g_picker.cursor_known && at == g_picker.pointer_seen) return g_picker.cursor;
    return at;
}

bool loupe_exists() { return shell::overlay_open(); }

LoupeAnchor loupe_anchor() {
    std::vector<ScreenRect> monitors;
    for (const shell::OverlayRect& r : shell::overlay_displays())
        monitors.push_back({r.x, r.y, r.width, r.height});
    const ScreenRect whole{0, 0, g_picker.image.width, g_picker.image.height};
    return {g_picker.cursor, monitor_at(g_picker.cursor, monitors, whole)};
}

void present_loupe(const LoupeBitmap& bitmap, ScreenPoint position) {
    shell::present_overlay(bitmap.bgra, loupe_width, loupe_height, {position.x, position.y});
}

// zedudoz pick has no main window: the overlay's windows take the keyboard
// focus when they show (before that no key reaches the program), and the
// shell serves their events.
void take_pick_keyboard() {}

PickKeys read_pick_keys() {
    using shell::Key;
    const auto pressed = [](Key a, Key b) { return shell::key_pressed(a) || shell::key_pressed(b); };
    PickKeys keys;
    keys.left = shell::key_down(Key::left);
    keys.right = shell::key_down(Key::right);
    keys.up = shell::key_down(Key::up);
    keys.down = shell::key_down(Key::down);
    keys.escape = shell::key_pressed(Key::escape) || g_picker.asked_to_end;
    keys.zoom = (pressed(Key::plus, Key::keypad_plus) ? 1 : 0) -
                (pressed(Key::minus, Key::keypad_minus) ? 1 : 0);
    return keys;
}

void wait_for_pick_events(double seconds) {
    shell::wait_for_overlay_events(seconds);
    if (!shell::pump_events()) g_picker.asked_to_end = true;
}

}  // namespace desktop::portal
