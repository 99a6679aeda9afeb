// The screen picker on X11: a passive grab of button 1 on the root window
// takes left presses anywhere (they never reach the window below, while the
// other buttons and the wheel pass), with an active pointer grab as the
// fallback when the passive grab is refused (it sends the other buttons on
// itself); XQueryPointer, XWarpPointer and
// XGetImage of the root window for the cursor, the nudge and the capture.
#include "desktop/channel_mask.h"
#include "desktop/picker.h"
#include "desktop/x11/picker_x11.h"
#include "desktop/x11/x_errors.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdlib>

namespace desktop::x11 {

namespace {

enum class Grab { none, passive, active, wanted_active };

struct PickerState {
    Display* display = nullptr;
    bool opened = false;
    bool exit_hook_set = false;
    Grab grab = Grab::none;
    std::optional<ScreenPoint> pending_click;
};

PickerState g_picker;

constexpr unsigned int grab_events = ButtonPressMask | ButtonReleaseMask;

Window root_of(Display* display) { return DefaultRootWindow(display); }

bool try_active_grab(Display* display) {
    return XGrabPointer(display, root_of(display), False, grab_events, GrabModeAsync, GrabModeAsync,
                        None, None, CurrentTime) == GrabSuccess;
}

void release_grab() {
    Display* display = g_picker.display;
    if (!display || g_picker.grab == Grab::none) return;
    if (g_picker.grab == Grab::passive) XUngrabButton(display, Button1, AnyModifier, root_of(display));
    // Also ends a passive grab that a press has just activated.
    XUngrabPointer(display, CurrentTime);
    XSync(display, False);
    g_picker.grab = Grab::none;
}

// Sends a button event the grab took in to the deepest window at its point,
// from which it goes up to the window that asked for it, as it would have
// without the grab.
void pass_on_button(Display* display, XButtonEvent button) {
    const Window root = root_of(display);
    Window target = root, child = 0;
    int x = button.x_root, y = button.y_root;
    while (XTranslateCoordinates(display, root, target, button.x_root, button.y_root, &x, &y,
                                 &child) &&
           child != 0)
        target = child;
    button.window = target;
    button.subwindow = 0;
    button.x = x;
    button.y = y;
    XEvent event{};
    event.xbutton = button;
    XSendEvent(display, target, True, button.type == ButtonPress ? ButtonPressMask : ButtonReleaseMask,
               &event);
    XFlush(display);
}

// Reads the grab's events; a left press records the click. The active grab
// takes every button: the others (right, middle, the wheel) are passed on.
void drain_events(Display* display) {
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        const bool button_event = event.type == ButtonPress || event.type == ButtonRelease;
        if (button_event && event.xbutton.button != Button1)
            pass_on_button(display, event.xbutton);
        else if (event.type == ButtonPress)
            g_picker.pending_click = ScreenPoint{event.xbutton.x_root, event.xbutton.y_root};
        else if (event.type == KeyPress || event.type == KeyRelease)
            note_pick_key(event.xkey);
    }
}

}  // namespace

Display* picker_display() {
    if (!g_picker.opened) {
        g_picker.opened = true;
        g_picker.display = XOpenDisplay(nullptr);
    }
    return g_picker.display;
}

void start_screen_pick() {
    Display* display = picker_display();
    if (display) {
        if (!g_picker.exit_hook_set) {
            g_picker.exit_hook_set = true;
            std::atexit(release_grab);
        }
        release_grab();
        g_picker.pending_click.reset();
        begin_x_error_trap(display);
        XGrabButton(display, Button1, AnyModifier, root_of(display), False, grab_events,
                    GrabModeAsync, GrabModeAsync, None, None);
        const bool refused = end_x_error_trap(display) != 0;
        if (!refused) {
            g_picker.grab = Grab::passive;
        } else {
            g_picker.grab = try_active_grab(display) ? Grab::active : Grab::wanted_active;
        }
    }
    ensure_loupe_window();
}

void stop_screen_pick() {
    release_grab();
    if (g_picker.display) release_pick_keyboard(g_picker.display);
    if (g_picker.display) drain_events(g_picker.display);
    g_picker.pending_click.reset();
}

ScreenPoint cursor_position() {
    Display* display = picker_display();
    if (!display) return {};
    Window root = 0, child = 0;
    int root_x = 0, root_y = 0, win_x = 0, win_y = 0;
    unsigned int mask = 0;
    if (!XQueryPointer(display, root_of(display), &root, &child, &root_x, &root_y, &win_x, &win_y,
                       &mask))
        return {};
    return {root_x, root_y};
}

void move_cursor(ScreenPoint point) {
    Display* display = picker_display();
    if (!display) return;
    XWarpPointer(display, None, root_of(display), 0, 0, 0, 0, point.x, point.y);
    XFlush(display);
}

ScreenCapture capture_screen(int32_t x, int32_t y, int32_t w, int32_t h) {
    ScreenCapture capture = black_capture(w, h);
    Display* display = picker_display();
    if (!display || w <= 0 || h <= 0) return capture;
    const int screen = DefaultScreen(display);
    const int64_t left = static_cast<int64_t>(x) - w / 2;
    const int64_t top = static_cast<int64_t>(y) - h / 2;
    // XGetImage fails on rectangles that leave the root window: read the
    // part inside it; the rest stays black.
    const int64_t x0 = std::max<int64_t>(left, 0);
    const int64_t y0 = std::max<int64_t>(top, 0);
    const int64_t x1 = std::min<int64_t>(left + w, DisplayWidth(display, screen));
    const int64_t y1 = std::min<int64_t>(top + h, DisplayHeight(display, screen));
    if (x0 >= x1 || y0 >= y1) return capture;
    XImage* image = XGetImage(display, root_of(display), static_cast<int>(x0), static_cast<int>(y0),
                              static_cast<unsigned>(x1 - x0), static_cast<unsigned>(y1 - y0),
                              AllPlanes, ZPixmap);
    if (!image) return capture;
    for (int64_t sy = y0; sy < y1; ++sy)
        for (int64_t sx = x0; sx < x1; ++sx) {
            const unsigned long pixel =
                XGetPixel(image, static_cast<int>(sx - x0), static_cast<int>(sy - y0));
            uint8_t* p = capture.rgba.data() + ((sy - top) * w + (sx - left)) * 4;
            p[0] = channel_from_mask(pixel, image->red_mask);
            p[1] = channel_from_mask(pixel, image->green_mask);
            p[2] = channel_from_mask(pixel, image->blue_mask);
        }
    XDestroyImage(image);
    return capture;
}

std::optional<ScreenPoint> take_pending_click() {
    Display* display = g_picker.display;
    if (!display) return std::nullopt;
    // A press held elsewhere (for example on the "Pick Screen" button) keeps
    // the active grab from starting; it is tried again every frame.
    if (g_picker.grab == Grab::wanted_active && try_active_grab(display)) g_picker.grab = Grab::active;
    drain_events(display);
    std::optional<ScreenPoint> click = g_picker.pending_click;
    g_picker.pending_click.reset();
    return click;
}

LoupeAnchor loupe_anchor() {
    Display* display = picker_display();
    if (!display) return {};
    const ScreenPoint cursor = cursor_position();
    const int screen = DefaultScreen(display);
    const ScreenRect whole{0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)};
    const std::vector<ScreenRect> monitors = x_monitors(display);
    return {cursor, monitor_at(cursor, monitors, whole)};
}

}  // namespace desktop::x11
