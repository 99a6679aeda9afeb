// Frame pacing: the highest refresh rate the main window's monitor offers,
// and a precise wait between frame starts.
#include <windows.h>

#include <cstdint>
#include <optional>

#include "desktop/desktop.h"
#include "desktop/pacing.h"
#include "desktop/refresh_rate.h"
#include "desktop/win32/main_window.h"
#include "shell/window.h"

namespace desktop {

namespace {

// Older headers lack it.
constexpr DWORD high_resolution_timer_flag = 0x2;

static_assert(sizeof(MONITORINFOEXW) == 104 && sizeof(DEVMODEW) == 220);

// The device name of the main window's monitor; empty means the current
// display device.
bool main_window_device(MONITORINFOEXW* info) {
    HWND hwnd = find_main_window();
    if (hwnd == nullptr) return false;
    HMONITOR monitor = MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST);
    if (monitor == nullptr) return false;
    info->cbSize = sizeof *info;
    return GetMonitorInfoW(monitor, info) && info->szDevice[0] != L'\0';
}

std::optional<double> display_mode_rate(const wchar_t* device, DWORD mode) {
    DEVMODEW devmode{};
    devmode.dmSize = sizeof devmode;
    if (!EnumDisplaySettingsW(device, mode, &devmode)) return std::nullopt;
    return static_cast<double>(devmode.dmDisplayFrequency);
}

// Sleeps in whole milliseconds, rounded up, once more if it woke early.
void sleep_milliseconds(int64_t ns) {
    LARGE_INTEGER frequency{}, start{}, end{};
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    Sleep(static_cast<DWORD>((ns + 999999) / 1000000));
    QueryPerformanceCounter(&end);
    const double slept_ns = static_cast<double>(end.QuadPart - start.QuadPart) * 1e9 /
                            static_cast<double>(frequency.QuadPart);
    if (frequency.QuadPart > 0 && slept_ns < static_cast<double>(ns)) Sleep(1);
}

bool sleep_high_resolution(int64_t ns) {
    HANDLE timer =
        CreateWaitableTimerExW(nullptr, nullptr, high_resolution_timer_flag, TIMER_ALL_ACCESS);
    if (timer == nullptr) return false;
    LARGE_INTEGER due{};
    due.QuadPart = -(ns / 100);  // relative, in 100 ns units
    const bool ok = SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE) &&
                    WaitForSingleObject(timer, INFINITE) == WAIT_OBJECT_0;
    CloseHandle(timer);
    return ok;
}

}  // namespace

double setup_frame_pacing() {
    timeBeginPeriod(1);
    MONITORINFOEXW info{};
    const wchar_t* device = main_window_device(&info) ? info.szDevice : nullptr;
    return choose_refresh_rate(
        [device](int mode) { return display_mode_rate(device, static_cast<DWORD>(mode)); },
        [device] { return display_mode_rate(device, ENUM_CURRENT_SETTINGS); });
}

void pace_frame(double refresh_rate, double frame_start) {
    const int64_t wait = pacing_wait_ns(refresh_rate, frame_start, shell::clock());
    if (wait < 0) return;
    if (wait == 0) {
        Sleep(0);
        return;
    }
    if (!sleep_high_resolution(wait)) sleep_milliseconds(wait);
}

}  // namespace desktop
