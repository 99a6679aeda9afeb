// The keys of a pick without a window on Windows: the keys' states, which
// GetAsyncKeyState reads whichever window has the focus, and the message
// pump that the low-level click hook needs on this thread.
#include "desktop/picker.h"

#include <windows.h>

namespace desktop {

namespace {

struct PickKeyboard {
    bool escape_was_down = false;
    bool plus_was_down = false;
    bool minus_was_down = false;
};

PickKeyboard g_keyboard;

bool down(int key) { return (GetAsyncKeyState(key) & 0x8000) != 0; }
// Down now, or pressed since the last look (the low bit; a tap between two
// reads still nudges once).
bool down_or_tapped(int key) { return (GetAsyncKeyState(key) & 0x8001) != 0; }

// True on the read where the key goes down.
bool went_down(bool now, bool& was) {
    const bool pressed = now && !was;
    was = now;
    return pressed;
}

}  // namespace

bool screen_pick_available() { return true; }

void take_pick_keyboard() {
    g_keyboard = {};
    // Keys already down when the pick starts (the hotkey that started it)
    // count only once released and pressed again.
    read_pick_keys();
}

PickKeys read_pick_keys() {
    PickKeys keys;
    keys.left = down_or_tapped(VK_LEFT);
    keys.right = down_or_tapped(VK_RIGHT);
    keys.up = down_or_tapped(VK_UP);
    keys.down = down_or_tapped(VK_DOWN);
    keys.escape = went_down(down(VK_ESCAPE), g_keyboard.escape_was_down);
    if (went_down(down(VK_OEM_PLUS) || down(VK_ADD), g_keyboard.plus_was_down)) ++keys.zoom;
    if (went_down(down(VK_OEM_MINUS) || down(VK_SUBTRACT), g_keyboard.minus_was_down)) --keys.zoom;
    return keys;
}

void wait_for_pick_events(double seconds) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(seconds * 1000.0),
                              QS_ALLINPUT);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

}  // namespace desktop
