#include "desktop/win32/main_window.h"

#include "desktop/desktop.h"

namespace desktop {

namespace {
// The class SDL registers for its windows.
constexpr wchar_t shell_window_class[] = L"SDL_app";
}  // namespace

HWND find_main_window() {
    HWND hwnd = FindWindowW(shell_window_class, nullptr);
    if (hwnd == nullptr) hwnd = GetActiveWindow();
    return hwnd;
}

// Window rectangles and cursor positions are read in system DPI awareness;
// SDL leaves the process unaware unless told otherwise.
void init_desktop() { SetProcessDPIAware(); }

}  // namespace desktop
