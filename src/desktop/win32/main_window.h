// The main window's handle, looked up afresh by every operation.
#pragma once

#include <windows.h>

namespace desktop {

// The window shell's window by its class, else the thread's active window;
// null when neither exists.
HWND find_main_window();

}  // namespace desktop
