/*
 * Turns left presses anywhere on the desktop into points the picker polls for. The hook stores the
 * position, then raises a flag; take_pending_click lowers the flag and returns the position, so a
 * press is handed over once. A second press before that replaces the first.
 */
#include "desktop/win32/click_hook.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <optional>

#include "desktop/picker.h"

namespace desktop {

namespace {

// Shared between the frame step and the hook, which Windows calls on this
// same thread while the shell pumps messages.
struct PickerHookState {
    std::atomic<bool> active{false};
    std::atomic<HHOOK> hook{nullptr};
    std::atomic<bool> click_pending{false};
    // Written before click_pending is released, read after it is taken.
    std::atomic<int32_t> click_x{0};
    std::atomic<int32_t> click_y{0};
};
PickerHookState g_hook_state;

LRESULT CALLBACK picker_mouse_hook(int code, WPARAM message, LPARAM info) {
    // Windows requires negative codes to be passed on unhandled.
    if (code >= 0 && g_hook_state.active.load()) {
        if (message == WM_LBUTTONDOWN) {
            const auto* mouse = reinterpret_cast<const MSLLHOOKSTRUCT*>(info);
            g_hook_state.click_x.store(mouse->pt.x, std::memory_order_relaxed);
            g_hook_state.click_y.store(mouse->pt.y, std::memory_order_relaxed);
            g_hook_state.click_pending.store(true, std::memory_order_release);
            return 1;
        }
        if (message == WM_LBUTTONUP) return 1;
    }
    return CallNextHookEx(nullptr, code, message, info);
}

}  // namespace

void install_click_hook() {
    // Set before the hook exists, so its first event is already handled.
    g_hook_state.active.exchange(true);
    // Thread id 0 hooks the whole desktop; a refusal stores null, which remove_click_hook skips.
    g_hook_state.hook.exchange(SetWindowsHookExW(WH_MOUSE_LL, picker_mouse_hook, nullptr, 0));
}

void remove_click_hook() {
    // Cleared first, so a late hook call lets clicks through.
    g_hook_state.active.exchange(false);
    HHOOK hook = g_hook_state.hook.exchange(nullptr);
    if (hook != nullptr) UnhookWindowsHookEx(hook);
}

std::optional<ScreenPoint> take_pending_click() {
    if (!g_hook_state.click_pending.exchange(false, std::memory_order_acquire)) return std::nullopt;
    return ScreenPoint{g_hook_state.click_x.load(std::memory_order_relaxed),
                       g_hook_state.click_y.load(std::memory_order_relaxed)};
}

}  // namespace desktop
