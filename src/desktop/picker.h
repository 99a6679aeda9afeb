// The screen picker's desktop side: intercepting left clicks anywhere on the
// screen, reading the cursor, moving it, capturing screen pixels and showing
// the loupe window. The app's frame step drives these once per frame while
// a pick runs; each backend implements them for its platform.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "desktop/loupe.h"
#include "desktop/screen_geometry.h"

namespace desktop {

// Starts intercepting left clicks (Windows: the low-level mouse hook; X11:
// a button grab on the root window) and shows the loupe, creating it on the
// first start (X11 maps it with its first picture). A refused hook or grab,
// or a loupe that cannot be created, leave the pick running without that
// part.
void start_screen_pick();
// Where a started pick stands. Where the screen is read directly the pick
// is live at once. Where it comes from the desktop's screenshot service the
// pick waits for the image (of the rest of this interface only
// wait_for_pick_events is asked then), and may end without one: failed (no
// service, refused, unreadable image, no answer in time) or with a color
// the desktop's own picker chose.
enum class PickStage { live, waiting, failed, chosen };
struct PickProgress {
    PickStage stage = PickStage::live;
    float red = 0, green = 0, blue = 0;  // chosen: sRGB, 0..1
    // failed: why, in words for a message, and whether it was the user who
    // said no (in the desktop's own dialog).
    std::string failure;
    bool declined = false;
};
// Advances the pick; asked once a frame while it runs.
PickProgress pick_progress();

// Stops intercepting left clicks. Safe to call when no pick runs.
void stop_screen_pick();
// Hides the loupe window if it exists; it is kept for the next pick.
void hide_loupe();

// The cursor position in physical screen pixels, the space of
// capture_screen and take_pending_click; (0, 0) when it cannot be read.
ScreenPoint cursor_position();
// Moves the cursor to a point of that same space.
void move_cursor(ScreenPoint point);

// w x h screen pixels centred on (x, y): the top-left pixel is
// (x - w / 2, y - h / 2). Pixels that cannot be read are black.
ScreenCapture capture_screen(int32_t x, int32_t y, int32_t w, int32_t h);

// Takes (reads and clears) the left press that the interception caught
// since the last call, with its screen point.
std::optional<ScreenPoint> take_pending_click();

// Whether the loupe window exists (it may be missing when creation failed).
bool loupe_exists();
// The cursor and the bounds of the monitor that contains it, both in the
// coordinates the loupe window is positioned in.
LoupeAnchor loupe_anchor();
// Shows a composed, premultiplied loupe bitmap with its top-left corner at
// `position`.
void present_loupe(const LoupeBitmap& bitmap, ScreenPoint position);

// Whether the screen can be picked from at all (X11: the display opens).
bool screen_pick_available();

// A pick without a window of the program's own (zedudoz pick) has no
// keyboard focus on X11 and Windows, and on Wayland only the overlay's:
// its keys come through the desktop layer.
struct PickKeys {
    bool left = false, right = false, up = false, down = false;  // held, or tapped since the last read
    bool escape = false;  // pressed since the last read
    int zoom = 0;         // presses of + less presses of - since the last read
};
// X11: grabs the keyboard on the root window, tried again at each read
// until it succeeds (a hotkey daemon may hold it for a moment); Windows:
// reads the keys' states; Wayland: the keys of the overlay over the
// screenshot, which has the focus once it shows (a quit request, such as
// SIGTERM, reads as Esc). stop_screen_pick ends it.
void take_pick_keyboard();
PickKeys read_pick_keys();
// Waits up to `seconds` for the desktop's events and serves them (on
// Windows the click hook runs inside the message pump; on Wayland the
// shell pumps the overlay's events).
void wait_for_pick_events(double seconds);

}  // namespace desktop
