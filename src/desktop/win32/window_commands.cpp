// The header's window commands and the window state the frame asks about.
#include <windows.h>

#include "desktop/desktop.h"
#include "desktop/win32/main_window.h"

namespace desktop {

namespace {
// The last answer of cursor_in_main_window; inside until first measured.
bool g_cursor_inside = true;
}  // namespace

void apply_topmost(bool on) {
    HWND hwnd = find_main_window();
    if (hwnd == nullptr) return;
    SetWindowPos(hwnd, on ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

bool topmost_available() { return true; }

void minimize_window() {
    if (HWND hwnd = find_main_window()) ShowWindow(hwnd, SW_MINIMIZE);
}

void toggle_maximize() {
    if (HWND hwnd = find_main_window()) ShowWindow(hwnd, IsZoomed(hwnd) ? SW_RESTORE : SW_MAXIMIZE);
}

void close_window() {
    if (HWND hwnd = find_main_window()) PostMessageW(hwnd, WM_CLOSE, 0, 0);
}

bool window_is_maximized() {
    HWND hwnd = find_main_window();
    return hwnd != nullptr && IsZoomed(hwnd);
}

// Windows shows the resize cursors itself over the bands that the window
// procedure reports.
std::optional<shell::CursorShape> resize_cursor_at(float, float) { return std::nullopt; }

bool cursor_in_main_window() {
    HWND hwnd = find_main_window();
    RECT rect{};
    POINT cursor{};
    if (hwnd != nullptr && GetWindowRect(hwnd, &rect) && GetCursorPos(&cursor)) {
        g_cursor_inside = cursor.x >= rect.left && cursor.x < rect.right && cursor.y >= rect.top &&
                          cursor.y < rect.bottom;
    }
    return g_cursor_inside;
}

}  // namespace desktop
