// Monitor rectangles from XRandR.
#include "desktop/x11/picker_x11.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace desktop::x11 {

std::vector<ScreenRect> x_monitors(Display* display) {
    std::vector<ScreenRect> monitors;
    const int screen = DefaultScreen(display);
    int event_base = 0, error_base = 0;
    if (XRRQueryExtension(display, &event_base, &error_base)) {
        int count = 0;
        // True asks for active monitors only; the array must go back through XRRFreeMonitors, so
        // the rectangles are copied out first.
        if (XRRMonitorInfo* info = XRRGetMonitors(display, RootWindow(display, screen), True, &count)) {
            for (int i = 0; i < count; ++i)
                monitors.push_back({info[i].x, info[i].y, info[i].width, info[i].height});
            XRRFreeMonitors(info);
        }
    }
    // Also reached when the extension is missing or the query returns null, so callers get at
    // least one rectangle and need no empty case.
    if (monitors.empty())
        monitors.push_back({0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)});
    return monitors;
}

}  // namespace desktop::x11
