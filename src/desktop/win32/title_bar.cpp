// Dark title-bar parts, a border in the background color and rounded
// corners through the Desktop Window Manager. Windows versions that lack an
// attribute fail that call, which leaves the system's default look.
#include <dwmapi.h>
#include <windows.h>

#include "desktop/desktop.h"
#include "desktop/win32/main_window.h"

namespace desktop {

namespace {

// Attribute numbers newer than the toolchain's headers.
constexpr DWORD dwm_use_immersive_dark_mode = 20;
constexpr DWORD dwm_window_corner_preference = 33;
constexpr DWORD dwm_border_color = 34;
constexpr DWORD dwm_corner_round = 2;
// COLORREF of the background (30, 30, 28): 0x00BBGGRR.
constexpr DWORD border_colorref = 0x1C1E1E;

void set_dwm_attribute(HWND hwnd, DWORD attribute, DWORD value) {
    DwmSetWindowAttribute(hwnd, attribute, &value, sizeof value);
}

}  // namespace

bool style_title_bar() {
    HWND hwnd = find_main_window();
    if (hwnd == nullptr) return false;
    set_dwm_attribute(hwnd, dwm_use_immersive_dark_mode, 1);
    set_dwm_attribute(hwnd, dwm_border_color, border_colorref);
    set_dwm_attribute(hwnd, dwm_window_corner_preference, dwm_corner_round);
    return true;
}

}  // namespace desktop
