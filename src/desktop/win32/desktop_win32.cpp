// Desktop integration on Windows. The window commands, the title-bar
// styling and the display's refresh rate come with the desktop work; this
// backend already finds the main window and paces frames.
#include <windows.h>

#include "desktop/desktop.h"
#include "desktop/pacing.h"
#include "shell/window.h"

namespace desktop {

namespace {

bool g_cursor_inside = true;

HWND find_main_window() {
    HWND hwnd = FindWindowW(L"SDL_app", nullptr);
    if (hwnd == nullptr) hwnd = GetActiveWindow();
    return hwnd;
}

}  // namespace

void init_desktop() {}

bool style_title_bar() { return find_main_window() != nullptr; }
bool set_window_icons() { return find_main_window() != nullptr; }
bool setup_main_window() { return find_main_window() != nullptr; }

void apply_topmost(bool) {}
void minimize_window() {}
void toggle_maximize() {}
void close_window() {}
bool window_is_maximized() { return shell::window_maximized(); }

bool cursor_in_main_window() {
    HWND hwnd = find_main_window();
    RECT rect{};
    POINT point{};
    if (hwnd != nullptr && GetWindowRect(hwnd, &rect) && GetCursorPos(&point)) {
        g_cursor_inside = point.x >= rect.left && point.x < rect.right && point.y >= rect.top &&
                          point.y < rect.bottom;
    }
    return g_cursor_inside;
}

double setup_frame_pacing() {
    timeBeginPeriod(1);
    return 60.0;
}

void pace_frame(double refresh_rate, double frame_start) {
    const int64_t wait = pacing_wait_ns(refresh_rate, frame_start, shell::clock());
    if (wait < 0) return;
    if (wait == 0) {
        Sleep(0);
        return;
    }
    // Millisecond sleep, rounded up, with one more millisecond if it woke early.
    const double start = shell::clock();
    Sleep(static_cast<DWORD>((wait + 999999) / 1000000));
    if ((shell::clock() - start) * 1e9 < static_cast<double>(wait)) Sleep(1);
}

}  // namespace desktop
