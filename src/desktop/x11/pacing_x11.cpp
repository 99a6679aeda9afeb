// Frame pacing on X11: the highest refresh rate among the XRandR modes of
// the output that shows the main window, and a precise sleep.
#include "desktop/desktop.h"
#include "desktop/pacing.h"
#include "desktop/refresh_rate.h"
#include "shell/window.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <optional>
#include <vector>

namespace desktop::x11 {

namespace {

double mode_rate(const XRRModeInfo& mode) {
    return mode_refresh_rate(mode.dotClock, mode.hTotal, mode.vTotal,
                             (mode.modeFlags & RR_DoubleScan) != 0, (mode.modeFlags & RR_Interlace) != 0);
}

const XRRModeInfo* find_mode(const XRRScreenResources* resources, RRMode id) {
    for (int i = 0; i < resources->nmode; ++i)
        if (resources->modes[i].id == id) return &resources->modes[i];
    return nullptr;
}

struct OutputModes {
    std::vector<double> rates;
    std::optional<double> current;
};

// The modes of the output on the CRTC under the window's centre (or the
// first active CRTC when none is).
OutputModes window_output_modes(Display* display, Window window) {
    OutputModes result;
    int event_base = 0, error_base = 0;
    if (!XRRQueryExtension(display, &event_base, &error_base)) return result;
    const Window root = DefaultRootWindow(display);
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
    if (!resources) return result;

    int cx = 0, cy = 0;
    XWindowAttributes attributes{};
    Window child = 0;
    if (window && XGetWindowAttributes(display, window, &attributes))
        XTranslateCoordinates(display, window, root, attributes.width / 2, attributes.height / 2,
                              &cx, &cy, &child);

    XRRCrtcInfo* chosen = nullptr;
    for (int i = 0; i < resources->ncrtc; ++i) {
        XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, resources->crtcs[i]);
        if (!crtc) continue;
        const bool active = crtc->mode != 0 && crtc->noutput > 0;
        const bool under = cx >= crtc->x && cx < crtc->x + static_cast<int>(crtc->width) &&
                           cy >= crtc->y && cy < crtc->y + static_cast<int>(crtc->height);
        if (active && (under || !chosen)) {
            if (chosen) XRRFreeCrtcInfo(chosen);
            chosen = crtc;
            if (under) break;
        } else {
            XRRFreeCrtcInfo(crtc);
        }
    }
    if (chosen) {
        if (const XRRModeInfo* mode = find_mode(resources, chosen->mode)) result.current = mode_rate(*mode);
        if (XRROutputInfo* output = XRRGetOutputInfo(display, resources, chosen->outputs[0])) {
            for (int i = 0; i < output->nmode; ++i)
                if (const XRRModeInfo* mode = find_mode(resources, output->modes[i]))
                    result.rates.push_back(mode_rate(*mode));
            XRRFreeOutputInfo(output);
        }
        XRRFreeCrtcInfo(chosen);
    }
    XRRFreeScreenResources(resources);
    return result;
}

}  // namespace

double setup_frame_pacing() {
    const shell::NativeWindow native = shell::native_window();
    OutputModes modes;
    if (native.x11_display)
        modes = window_output_modes(static_cast<Display*>(native.x11_display), native.x11_window);
    return choose_refresh_rate(
        [&](int i) -> std::optional<double> {
            if (i < static_cast<int>(modes.rates.size())) return modes.rates[i];
            return std::nullopt;
        },
        [&] { return modes.current; });
}

// One sleep to an absolute deadline, so that a frame wakes up once: a wake-up
// costs more CPU than all the other system calls of an idle frame.
void pace_frame(double refresh_rate, double frame_start) {
    const int64_t wait = pacing_wait_ns(refresh_rate, frame_start, shell::clock());
    if (wait >= 0) shell::sleep_after_clock(wait);
}

}  // namespace desktop::x11
