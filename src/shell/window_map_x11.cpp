#include "shell/window_map_x11.h"

#if defined(__linux__)
#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>

namespace shell {

bool map_x11_window(void* display_handle, unsigned long window, double timeout_seconds) {
    auto* display = static_cast<Display*>(display_handle);
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const auto deadline = start + std::chrono::duration<double>(timeout_seconds);
    constexpr auto repeat_after = std::chrono::seconds(1);
    auto next_request = start;
    for (;;) {
        const auto now = Clock::now();
        if (now >= next_request) {
            XMapRaised(display, window);
            XFlush(display);
            next_request = now + repeat_after;
        }
        // The window's attributes rather than its MapNotify: the event stays
        // in the queue for SDL, which learns from it that the window shows.
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, window, &attributes) &&
            attributes.map_state != IsUnmapped)
            return true;
        if (Clock::now() >= deadline) return false;
        // Wakes for the next event from the server (the map among them), or
        // after a short while to look again.
        pollfd socket{ConnectionNumber(display), POLLIN, 0};
        poll(&socket, 1, 20);
    }
}

}  // namespace shell
#endif
