// The main window's replacement window procedure: no caption or frame, the
// whole window is client area, yet the header drags the window and an
// 8-pixel band on every side resizes it.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cmath>

#include "desktop/desktop.h"
#include "desktop/header_metrics.h"
#include "desktop/win32/dpi_context.h"
#include "desktop/win32/main_window.h"
#include "desktop/window_hit_test.h"

namespace desktop {

namespace {

// The window shell's own procedure, which ours hands everything else to;
// null until the window is subclassed.
std::atomic<WNDPROC> g_previous_procedure{nullptr};

constexpr LONG_PTR caption_style_bits = WS_CAPTION;
constexpr double design_width = 520.0;
constexpr double design_height = 330.0;

LRESULT call_previous(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    WNDPROC previous = g_previous_procedure.load();
    if (previous == nullptr) return DefWindowProcW(hwnd, message, wparam, lparam);
    return CallWindowProcW(previous, hwnd, message, wparam, lparam);
}

LRESULT hit_test(HWND hwnd, WPARAM wparam, LPARAM lparam) {
    const LRESULT previous = call_previous(hwnd, WM_NCHITTEST, wparam, lparam);
    if (previous != HTCLIENT) return previous;
    RECT rect{};
    if (!GetWindowRect(hwnd, &rect)) return HTCLIENT;
    // The cursor, not lparam, so the answer matches what the frame loop sees.
    POINT cursor{};
    GetCursorPos(&cursor);
    return static_cast<LRESULT>(hit_test_window(cursor.x - rect.left, cursor.y - rect.top,
                                                rect.right - rect.left, rect.bottom - rect.top,
                                                read_header_metrics()));
}

LRESULT CALLBACK main_window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    // The client area covers the whole window rectangle.
    if (message == WM_NCCALCSIZE && wparam != 0) return 0;
    if (message == WM_NCHITTEST) return hit_test(hwnd, wparam, lparam);
    return call_previous(hwnd, message, wparam, lparam);
}

bool subclass_main_window() {
    HWND hwnd = find_main_window();
    if (hwnd == nullptr) return false;
    auto previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hwnd, GWLP_WNDPROC));
    if (previous == nullptr) return false;
    g_previous_procedure.store(previous);
    SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&main_window_proc));
    const LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
    SetWindowLongPtrW(hwnd, GWL_STYLE, style & ~caption_style_bits);
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED);
    return true;
}

// Physical pixels per logical pixel at the window's DPI, never below 1.
double window_dpi_factor() {
    HWND hwnd = find_main_window();
    if (hwnd == nullptr) return 1.0;
    const DPI_AWARENESS_CONTEXT previous = enter_per_monitor_dpi();
    const UINT dpi = GetDpiForWindow(hwnd);
    leave_per_monitor_dpi(previous);
    if (dpi == 0) return 1.0;
    return std::max(static_cast<double>(dpi) / USER_DEFAULT_SCREEN_DPI, 1.0);
}

}  // namespace

bool setup_main_window() {
    if (g_previous_procedure.load() == nullptr && !subclass_main_window()) return false;
    const double f = window_dpi_factor();
    if (HWND hwnd = find_main_window()) {
        SetWindowPos(hwnd, nullptr, 0, 0, static_cast<int>(std::round(design_width * f)),
                     static_cast<int>(std::round(design_height * f)), SWP_NOMOVE | SWP_NOZORDER);
    }
    return true;
}

}  // namespace desktop
