// The keys of a pick without a window on X11: an active keyboard grab on the
// root window sends every key to the picker's connection, where the
// pointer grab's events are read too.
#include "desktop/picker.h"
#include "desktop/x11/picker_x11.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <poll.h>

namespace desktop::x11 {

namespace {

struct PickKeyboard {
    bool wanted = false;
    bool grabbed = false;
    PickKeys keys;
    // Arrows pressed since the last read: a tap whose release came before
    // the read still nudges once.
    PickKeys tapped;
};

PickKeyboard g_keyboard;

bool try_grab(Display* display) {
    return XGrabKeyboard(display, DefaultRootWindow(display), False, GrabModeAsync,
                         GrabModeAsync, CurrentTime) == GrabSuccess;
}

}  // namespace

bool screen_pick_available() { return picker_display() != nullptr; }

void note_pick_key(const XKeyEvent& event) {
    const bool down = event.type == KeyPress;
    // Index 0: the key's unshifted symbol, so "+" (Shift and "=") reads as "=".
    XKeyEvent copy = event;
    switch (XLookupKeysym(&copy, 0)) {
    case XK_Left: g_keyboard.keys.left = down; g_keyboard.tapped.left |= down; break;
    case XK_Right: g_keyboard.keys.right = down; g_keyboard.tapped.right |= down; break;
    case XK_Up: g_keyboard.keys.up = down; g_keyboard.tapped.up |= down; break;
    case XK_Down: g_keyboard.keys.down = down; g_keyboard.tapped.down |= down; break;
    case XK_Escape: g_keyboard.keys.escape = g_keyboard.keys.escape || down; break;
    case XK_plus:
    case XK_equal:
    case XK_KP_Add: g_keyboard.keys.zoom += down ? 1 : 0; break;
    case XK_minus:
    case XK_KP_Subtract: g_keyboard.keys.zoom -= down ? 1 : 0; break;
    default: break;
    }
}

void release_pick_keyboard(Display* display) {
    if (g_keyboard.grabbed) {
        XUngrabKeyboard(display, CurrentTime);
        XSync(display, False);
    }
    g_keyboard = {};
}

void take_pick_keyboard() {
    Display* display = picker_display();
    g_keyboard = {};
    g_keyboard.wanted = true;
    if (display) g_keyboard.grabbed = try_grab(display);
}

PickKeys read_pick_keys() {
    Display* display = picker_display();
    if (!display) return {};
    if (g_keyboard.wanted && !g_keyboard.grabbed) g_keyboard.grabbed = try_grab(display);
    // The key events arrive with the pointer grab's; reading those queues
    // a click for take_pending_click and passes keys to note_pick_key.
    while (XPending(display) > 0) {
        XEvent event;
        XPeekEvent(display, &event);
        if (event.type != KeyPress && event.type != KeyRelease) break;
        XNextEvent(display, &event);
        note_pick_key(event.xkey);
    }
    PickKeys keys = g_keyboard.keys;
    keys.left = keys.left || g_keyboard.tapped.left;
    keys.right = keys.right || g_keyboard.tapped.right;
    keys.up = keys.up || g_keyboard.tapped.up;
    keys.down = keys.down || g_keyboard.tapped.down;
    g_keyboard.tapped = {};
    g_keyboard.keys.escape = false;
    g_keyboard.keys.zoom = 0;
    return keys;
}

void wait_for_pick_events(double seconds) {
    Display* display = picker_display();
    const int timeout_ms = static_cast<int>(seconds * 1000.0);
    if (!display) {
        poll(nullptr, 0, timeout_ms);
        return;
    }
    XFlush(display);
    if (XPending(display) > 0) return;
    pollfd fd{ConnectionNumber(display), POLLIN, 0};
    poll(&fd, 1, timeout_ms);
}

}  // namespace desktop::x11
