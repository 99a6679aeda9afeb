// Whether the X server is XWayland: it cannot show its clients the screen,
// so the picker goes to the Wayland session's screenshot portal instead.
// Newer XWayland servers have an extension of that name; all of them name
// their RandR outputs "XWAYLAND0", "XWAYLAND1", ...
#include "desktop/linux/backends.h"
#include "desktop/x11/picker_x11.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <cstring>

namespace desktop::x11 {

namespace {

bool has_xwayland_outputs(Display* display) {
    int event_base = 0, error_base = 0;
    if (!XRRQueryExtension(display, &event_base, &error_base)) return false;
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
    if (!resources) return false;
    bool found = false;
    for (int i = 0; i < resources->noutput && !found; ++i) {
        if (XRROutputInfo* output = XRRGetOutputInfo(display, resources, resources->outputs[i])) {
            found = output->name && std::strncmp(output->name, "XWAYLAND", 8) == 0;
            XRRFreeOutputInfo(output);
        }
    }
    XRRFreeScreenResources(resources);
    return found;
}

}  // namespace

bool server_is_xwayland() {
    Display* display = picker_display();
    if (!display) return false;
    int opcode = 0, event = 0, error = 0;
    return XQueryExtension(display, "XWAYLAND", &opcode, &event, &error) ||
           has_xwayland_outputs(display);
}

}  // namespace desktop::x11
