// The held clipboard over SDL: SDL serves the clipboard's requests inside
// its event pump, and its own text is what it answers as the clipboard's
// until the window system tells it another client took over.
#include "shell/clipboard_hold.h"

#include <string_view>

#include "shell/overlay.h"
#include "shell/window.h"
#include "shell/window_sdl_internal.h"

namespace shell {

namespace {

// How often the serving process asks whether the clipboard is still its own.
constexpr double check_seconds = 0.25;

struct HeldClipboard {
    bool held = false;
    std::string text;
};

HeldClipboard g_held;

bool still_held() {
    char* text = SDL_GetClipboardText();
    const bool same = text && g_held.text == text;
    SDL_free(text);
    return same;
}

}  // namespace

bool hold_clipboard_text(const std::string& utf8) {
    if (g_held.held || SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::string_view(driver) != "wayland") return false;
    // One more reference on the video subsystem: the overlay's close then
    // leaves the connection open.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    if (SDL_SetClipboardText(utf8.c_str()) != 0) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    // Sends the request before anyone is told the text is there.
    SDL_PumpEvents();
    g_held = {true, utf8};
    return true;
}

void serve_held_clipboard() {
    if (!g_held.held) return;
    while (pump_events() && still_held()) wait_for_overlay_events(check_seconds);
    g_held = {};
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace shell
