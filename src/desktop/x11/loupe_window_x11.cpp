// The loupe window on X11: an override-redirect window beside the cursor.
// With a compositing manager it has a 32-bit ARGB visual and shows the
// bitmap's alpha; without one it has the default visual and an XShape mask
// cut from the panel's alpha, so the rounded corners stay transparent.
// Pointer input passes through it (empty input shape).
#include "desktop/channel_mask.h"
#include "desktop/loupe.h"
#include "desktop/picker.h"
#include "desktop/x11/picker_x11.h"
#include "desktop/x11/x_errors.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include <cstdio>
#include <vector>

namespace desktop::x11 {

namespace {

constexpr const char* loupe_name = "zedudoz_loupe";

struct LoupeWindow {
    Display* display = nullptr;
    Window window = 0;
    GC gc = nullptr;
    Visual* visual = nullptr;
    int depth = 0;
    bool mapped = false;
    std::vector<char> image_data;
};

LoupeWindow g_loupe;

bool compositor_running(Display* display) {
    char name[32];
    std::snprintf(name, sizeof name, "_NET_WM_CM_S%d", DefaultScreen(display));
    return XGetSelectionOwner(display, XInternAtom(display, name, False)) != None;
}

// The panel's outline as a 1-bit mask (set where the loupe is not fully
// transparent), rows padded to bytes, least significant bit leftmost.
std::vector<char> panel_mask() {
    const LoupeBitmap panel = compose_loupe(black_capture(loupe_capture_size, loupe_capture_size));
    const int row_bytes = (loupe_width + 7) / 8;
    std::vector<char> bits(static_cast<size_t>(row_bytes) * loupe_height, 0);
    for (int y = 0; y < loupe_height; ++y)
        for (int x = 0; x < loupe_width; ++x)
            if (panel.bgra[(static_cast<size_t>(y) * loupe_width + x) * 4 + 3] != 0)
                bits[static_cast<size_t>(y) * row_bytes + x / 8] |= static_cast<char>(1 << (x % 8));
    return bits;
}

void apply_shapes(Display* display, Window window, bool cut_outline) {
    int event_base = 0, error_base = 0;
    if (!XShapeQueryExtension(display, &event_base, &error_base)) return;
    if (cut_outline) {
        std::vector<char> bits = panel_mask();
        Pixmap mask = XCreateBitmapFromData(display, window, bits.data(), loupe_width, loupe_height);
        if (mask) {
            XShapeCombineMask(display, window, ShapeBounding, 0, 0, mask, ShapeSet);
            XFreePixmap(display, mask);
        }
    }
    // No input region: presses go to whatever lies below.
    XShapeCombineRectangles(display, window, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
}

bool create_loupe(Display* display) {
    const int screen = DefaultScreen(display);
    const Window root = RootWindow(display, screen);
    XVisualInfo argb{};
    const bool translucent =
        compositor_running(display) && XMatchVisualInfo(display, screen, 32, TrueColor, &argb);

    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = 0;
    attributes.border_pixel = 0;
    unsigned long mask = CWOverrideRedirect | CWBackPixel | CWBorderPixel;
    Visual* visual = DefaultVisual(display, screen);
    int depth = DefaultDepth(display, screen);
    Colormap colormap = 0;
    if (translucent) {
        visual = argb.visual;
        depth = 32;
        colormap = XCreateColormap(display, root, visual, AllocNone);
        attributes.colormap = colormap;
        mask |= CWColormap;
    }

    begin_x_error_trap(display);
    const Window window = XCreateWindow(display, root, -2000, -2000, loupe_width, loupe_height, 0,
                                        depth, InputOutput, visual, mask, &attributes);
    if (end_x_error_trap(display) != 0 || window == 0) {
        if (colormap) XFreeColormap(display, colormap);
        return false;
    }
    XStoreName(display, window, loupe_name);
    XClassHint class_hint{const_cast<char*>(loupe_name), const_cast<char*>(loupe_name)};
    XSetClassHint(display, window, &class_hint);
    apply_shapes(display, window, !translucent);

    g_loupe.display = display;
    g_loupe.window = window;
    g_loupe.gc = XCreateGC(display, window, 0, nullptr);
    g_loupe.visual = visual;
    g_loupe.depth = depth;
    return true;
}

}  // namespace

void ensure_loupe_window() {
    Display* display = picker_display();
    if (display && !g_loupe.window) create_loupe(display);
}

bool loupe_exists() { return g_loupe.window != 0; }

void hide_loupe() {
    if (!g_loupe.window) return;
    XUnmapWindow(g_loupe.display, g_loupe.window);
    XFlush(g_loupe.display);
    g_loupe.mapped = false;
}

void present_loupe(const LoupeBitmap& bitmap, ScreenPoint position) {
    if (!g_loupe.window) return;
    Display* display = g_loupe.display;
    XImage* image = XCreateImage(display, g_loupe.visual, static_cast<unsigned>(g_loupe.depth),
                                 ZPixmap, 0, nullptr, loupe_width, loupe_height, 32, 0);
    if (!image) return;
    g_loupe.image_data.resize(static_cast<size_t>(image->bytes_per_line) * loupe_height);
    image->data = g_loupe.image_data.data();
    const Visual* v = g_loupe.visual;
    // On the ARGB visual the bits outside the color masks hold alpha.
    const unsigned long alpha_mask =
        g_loupe.depth == 32 ? 0xFFFFFFFFul & ~(v->red_mask | v->green_mask | v->blue_mask) : 0;
    for (int y = 0; y < loupe_height; ++y)
        for (int x = 0; x < loupe_width; ++x) {
            const uint8_t* p = bitmap.bgra.data() + (static_cast<size_t>(y) * loupe_width + x) * 4;
            XPutPixel(image, x, y,
                      channel_to_mask(p[2], v->red_mask) | channel_to_mask(p[1], v->green_mask) |
                          channel_to_mask(p[0], v->blue_mask) | channel_to_mask(p[3], alpha_mask));
        }
    // Mapped with its first picture in place rather than when the pick
    // starts, so it never shows where the previous pick left it.
    XMoveWindow(display, g_loupe.window, position.x, position.y);
    if (!g_loupe.mapped) {
        XMapRaised(display, g_loupe.window);
        g_loupe.mapped = true;
    } else {
        XRaiseWindow(display, g_loupe.window);
    }
    XPutImage(display, g_loupe.window, g_loupe.gc, image, 0, 0, 0, 0, loupe_width, loupe_height);
    image->data = nullptr;  // the buffer belongs to g_loupe
    XDestroyImage(image);
    XFlush(display);
}

}  // namespace desktop::x11
