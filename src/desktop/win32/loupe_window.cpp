#include "desktop/win32/loupe_window.h"

#include <windows.h>

#include <cstring>

#include "desktop/loupe.h"
#include "desktop/picker.h"

namespace desktop {

namespace {

constexpr wchar_t loupe_class[] = L"zedudoz_loupe";
// Off screen until the first frame positions it.
constexpr int loupe_start_position = -2000;

// Shared between the picker's frame step and the window's creation; the
// window and its bitmap are never destroyed.
struct LoupeWindow {
    HWND window = nullptr;
    HDC memory_dc = nullptr;
    void* pixels = nullptr;
};
LoupeWindow g_loupe;

LRESULT CALLBACK loupe_window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    return DefWindowProcW(hwnd, message, wparam, lparam);
}

BITMAPINFO loupe_bitmap_info() {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = loupe_width;
    info.bmiHeader.biHeight = -loupe_height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

bool create_loupe_window() {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = loupe_window_proc;
    window_class.hInstance = instance;
    window_class.lpszClassName = loupe_class;
    // Fails harmlessly when an earlier, failed start registered it already.
    RegisterClassW(&window_class);

    HWND window =
        CreateWindowExW(WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST,
                        loupe_class, nullptr, WS_POPUP, loupe_start_position, loupe_start_position,
                        loupe_width, loupe_height, nullptr, nullptr, instance, nullptr);
    if (window == nullptr) return false;

    HDC screen = GetDC(nullptr);
    HDC memory_dc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    const BITMAPINFO info = loupe_bitmap_info();
    void* pixels = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory_dc, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    // Without a section the pixels stay null and nothing is ever presented.
    if (bitmap != nullptr) SelectObject(memory_dc, bitmap);
    g_loupe = {window, memory_dc, pixels};
    return true;
}

}  // namespace

void show_loupe_window() {
    if (g_loupe.window == nullptr && !create_loupe_window()) return;
    ShowWindow(g_loupe.window, SW_SHOWNOACTIVATE);
}

void hide_loupe() {
    if (g_loupe.window != nullptr) ShowWindow(g_loupe.window, SW_HIDE);
}

bool loupe_exists() { return g_loupe.window != nullptr; }

// In the thread's own DPI awareness, the one the loupe is positioned in.
// The loupe stays on the monitor under the cursor; without monitor
// information the primary screen stands in.
LoupeAnchor loupe_anchor() {
    POINT cursor{};
    GetCursorPos(&cursor);
    LoupeAnchor anchor;
    anchor.cursor = {cursor.x, cursor.y};
    anchor.monitor = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    MONITORINFO info{};
    info.cbSize = sizeof info;
    HMONITOR monitor = MonitorFromPoint(cursor, MONITOR_DEFAULTTONEAREST);
    if (monitor != nullptr && GetMonitorInfoW(monitor, &info)) {
        const RECT& r = info.rcMonitor;
        anchor.monitor = {r.left, r.top, r.right - r.left, r.bottom - r.top};
    }
    return anchor;
}

void present_loupe(const LoupeBitmap& bitmap, ScreenPoint position) {
    if (g_loupe.window == nullptr || g_loupe.pixels == nullptr) return;
    GdiFlush();  // GDI may still be writing the section
    std::memcpy(g_loupe.pixels, bitmap.bgra.data(), bitmap.bgra.size());
    POINT destination{position.x, position.y};
    SIZE size{loupe_width, loupe_height};
    POINT source{0, 0};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    UpdateLayeredWindow(g_loupe.window, nullptr, &destination, &size, g_loupe.memory_dc, &source, 0,
                        &blend, ULW_ALPHA);
}

}  // namespace desktop
