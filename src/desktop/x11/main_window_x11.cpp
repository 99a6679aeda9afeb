// The main window on X11: borderless, moved and resized through the shell's
// hit-test callback, icons through _NET_WM_ICON, and the header's window
// commands as requests to the window manager (EWMH).
#include "desktop/desktop.h"
#include "desktop/display_scale.h"
#include "desktop/header_metrics.h"
#include "desktop/header_press.h"
#include "desktop/linux/shell_hit_area.h"
#include "desktop/window_hit_test.h"
#include "shell/image.h"
#include "shell/window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>
// X.h names a constant CursorShape; ours is the enum of shell/window.h.
#undef CursorShape

#include <poll.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace desktop::x11 {

namespace {

// EWMH _NET_WM_STATE actions.
constexpr long state_remove = 0;
constexpr long state_add = 1;
// Source indication: a normal application.
constexpr long source_application = 1;

bool g_cursor_inside = true;

// The window's size in logical pixels at 96 DPI.
constexpr double design_width = 520;
constexpr double design_height = 330;

// Tells whether the pointer moved anywhere on the screen, from XInput raw
// motion events on a connection of our own, so that the shell's event
// handling never sees them. Without XInput 2.1 every call says it may have.
class PointerMotionWatch {
public:
    ~PointerMotionWatch() {
        if (display_) XCloseDisplay(display_);
    }

    // True when the pointer may have moved since the last call.
    bool moved() {
        if (!tried_) open();
        if (!display_) return true;
        // Only this class reads the connection and it reads everything, so
        // an empty socket means no events: the shell's event pump may have
        // looked already, else one system call.
        if (!shell::input_watch_may_be_readable()) return false;
        pollfd socket{ConnectionNumber(display_), POLLIN, 0};
        if (poll(&socket, 1, 0) <= 0) return false;
        // One read takes in all that came; the events themselves say nothing
        // more.
        for (int queued = XEventsQueued(display_, QueuedAfterReading); queued > 0; --queued) {
            XEvent event;
            XNextEvent(display_, &event);
        }
        return true;
    }

private:
    void open() {
        tried_ = true;
        display_ = XOpenDisplay(nullptr);
        if (!display_) return;
        int opcode = 0, event = 0, error = 0;
        // 2.1 delivers raw events while another client holds a grab.
        int major = 2, minor = 1;
        unsigned char mask[XIMaskLen(XI_LASTEVENT)] = {};
        XISetMask(mask, XI_RawMotion);
        XIEventMask events{XIAllMasterDevices, static_cast<int>(sizeof mask), mask};
        if (!XQueryExtension(display_, "XInputExtension", &opcode, &event, &error) ||
            XIQueryVersion(display_, &major, &minor) != Success || major * 100 + minor < 201 ||
            XISelectEvents(display_, DefaultRootWindow(display_), &events, 1) != Success) {
            XCloseDisplay(display_);
            display_ = nullptr;
            return;
        }
        XSync(display_, False);
        shell::set_input_watch(ConnectionNumber(display_));
    }

    Display* display_ = nullptr;
    bool tried_ = false;
};

PointerMotionWatch g_pointer_motion;
// When the pointer was last found, and the shell's pointer event count then.
bool g_cursor_measured = false;
double g_cursor_measured_at = 0;
uint64_t g_cursor_events_at = 0;
// When the pointer watch's motion was last taken in.
double g_motion_taken_at = 0;
// Warps by other programs move the pointer without raw motion; outside our
// window nothing else reports them.
constexpr double cursor_recheck_seconds = 0.25;

struct MainWindow {
    Display* display = nullptr;
    Window window = 0;
};

MainWindow main_window() {
    const shell::NativeWindow native = shell::native_window();
    return {static_cast<Display*>(native.x11_display), native.x11_window};
}

Atom atom(Display* display, const char* name) { return XInternAtom(display, name, False); }

void send_wm_state(const MainWindow& w, long action, Atom first, Atom second) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = w.window;
    event.xclient.message_type = atom(w.display, "_NET_WM_STATE");
    event.xclient.format = 32;
    event.xclient.data.l[0] = action;
    event.xclient.data.l[1] = static_cast<long>(first);
    event.xclient.data.l[2] = static_cast<long>(second);
    event.xclient.data.l[3] = source_application;
    XSendEvent(w.display, DefaultRootWindow(w.display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(w.display);
}

// Whether the window's _NET_WM_STATE lists both maximized states.
bool has_maximized_state(const MainWindow& w) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(w.display, w.window, atom(w.display, "_NET_WM_STATE"), 0, 64, False,
                           XA_ATOM, &type, &format, &count, &after, &data) != Success)
        return false;
    bool vertical = false, horizontal = false;
    if (data && format == 32) {
        const Atom vert = atom(w.display, "_NET_WM_STATE_MAXIMIZED_VERT");
        const Atom horz = atom(w.display, "_NET_WM_STATE_MAXIMIZED_HORZ");
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count; ++i) {
            vertical = vertical || atoms[i] == vert;
            horizontal = horizontal || atoms[i] == horz;
        }
    }
    if (data) XFree(data);
    return vertical && horizontal;
}

HitRegion region_at(int x, int y) {
    const int32_t width = metric_to_int(shell::window_width());
    const int32_t height = metric_to_int(shell::window_height());
    return hit_test_window(x, y, width, height, read_header_metrics());
}

// Whether the left button is down now, as the server has it.
bool left_button_held(const MainWindow& w) {
    Window root = 0, child = 0;
    int root_x = 0, root_y = 0, x = 0, y = 0;
    unsigned int mask = 0;
    return XQueryPointer(w.display, w.window, &root, &child, &root_x, &root_y, &x, &y, &mask) &&
           (mask & Button1Mask) != 0;
}

HeaderClicks g_header_clicks;
// A move or resize was handed to the window manager and its button has not
// been seen up since.
bool g_wm_drag_started = false;

// The button can come up between the check below and the window manager's
// grab; the move would then wait for a release that already came. Once the
// button is seen up, the move is cancelled: a move that ended with its
// release ignores this, a stuck one puts the window back where it was.
void cancel_wm_drag(const MainWindow& w, int root_x, int root_y) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = w.window;
    event.xclient.message_type = atom(w.display, "_NET_WM_MOVERESIZE");
    event.xclient.format = 32;
    event.xclient.data.l[0] = root_x;
    event.xclient.data.l[1] = root_y;
    event.xclient.data.l[2] = 11;  // _NET_WM_MOVERESIZE_CANCEL
    event.xclient.data.l[3] = Button1;
    event.xclient.data.l[4] = source_application;
    XSendEvent(w.display, DefaultRootWindow(w.display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(w.display);
}

// Asked by the shell for every left press. The window manager's move or
// resize follows the pointer until the button's release, so it starts only
// while the button is still down: for a press whose release came with it
// (a touchpad tap, a zero-length click) it would wait for a release that
// never comes, and the window would follow the pointer with no button held.
// A double click on the drag area toggles maximise instead.
shell::HitArea answer_hit_test(int x, int y) {
    const HitRegion region = region_at(x, y);
    if (region == HitRegion::client) {
        g_header_clicks = {};
        return shell::HitArea::normal;
    }
    if (region == HitRegion::caption) {
        if (press_completes_double_click(g_header_clicks, shell::clock(), x, y)) {
            toggle_maximize();
            return shell::HitArea::normal;
        }
    } else {
        g_header_clicks = {};
    }
    const MainWindow w = main_window();
    if (!w.window || !left_button_held(w)) return shell::HitArea::normal;
    g_wm_drag_started = true;
    return to_shell_hit_area(region);
}

}  // namespace

// X11 has no title-bar styling: the window is borderless and draws its own
// dark header.
bool style_title_bar() { return main_window().window != 0; }

bool set_window_icons() {
    const MainWindow w = main_window();
    if (!w.window) return false;
    // _NET_WM_ICON: width, height, then ARGB pixels, each in a long.
    std::vector<long> data;
    for (const shell::Image& icon : shell::window_icons()) {
        const size_t count = static_cast<size_t>(icon.width) * icon.height;
        if (icon.width <= 0 || icon.height <= 0 || icon.rgba.size() < count * 4) continue;
        data.push_back(icon.width);
        data.push_back(icon.height);
        for (size_t i = 0; i < count; ++i) {
            const uint8_t* p = icon.rgba.data() + i * 4;
            data.push_back(static_cast<long>(static_cast<unsigned long>(p[3]) << 24 |
                                             static_cast<unsigned long>(p[0]) << 16 |
                                             static_cast<unsigned long>(p[1]) << 8 | p[2]));
        }
    }
    if (!data.empty()) {
        XChangeProperty(w.display, w.window, atom(w.display, "_NET_WM_ICON"), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(data.data()),
                        static_cast<int>(data.size()));
        XFlush(w.display);
    }
    return true;
}

bool setup_main_window() {
    const MainWindow w = main_window();
    if (!w.window) return false;
    shell::set_window_bordered(false);
    shell::set_window_hit_test(answer_hit_test);
    // As on Windows, the window opens as much larger as the display's DPI
    // lies above 96, and the layout scales with it.
    const double scale = x11_window_scale(XResourceManagerString(w.display), std::getenv("GDK_SCALE"),
                                          std::getenv("QT_SCALE_FACTOR"));
    if (scale > 1)
        shell::set_window_size(static_cast<int>(std::round(design_width * scale)),
                               static_cast<int>(std::round(design_height * scale)));
    return true;
}

void apply_topmost(bool on) {
    const MainWindow w = main_window();
    if (!w.window) return;
    send_wm_state(w, on ? state_add : state_remove, atom(w.display, "_NET_WM_STATE_ABOVE"), 0);
}

void minimize_window() {
    const MainWindow w = main_window();
    if (!w.window) return;
    XIconifyWindow(w.display, w.window, DefaultScreen(w.display));
    XFlush(w.display);
}

void toggle_maximize() {
    const MainWindow w = main_window();
    if (!w.window) return;
    send_wm_state(w, has_maximized_state(w) ? state_remove : state_add,
                  atom(w.display, "_NET_WM_STATE_MAXIMIZED_VERT"),
                  atom(w.display, "_NET_WM_STATE_MAXIMIZED_HORZ"));
}

// Asked every frame for the header's icon: SDL already follows the window
// manager's state changes, so this costs no round trip to the X server.
bool window_is_maximized() { return shell::window_maximized(); }

// The window manager's close request, which the shell answers by ending
// the program.
void close_window() {
    const MainWindow w = main_window();
    if (!w.window) return;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = w.window;
    event.xclient.message_type = atom(w.display, "WM_PROTOCOLS");
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(atom(w.display, "WM_DELETE_WINDOW"));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(w.display, w.window, False, NoEventMask, &event);
    XFlush(w.display);
}

bool cursor_in_main_window() {
    const MainWindow w = main_window();
    if (!w.window) return g_cursor_inside;
    const double now = shell::clock();
    // While the left or right button is held the frame follows the mouse
    // whatever the answer (a drag), so it is not asked; the first frame after
    // the release asks. The watch's motion is only taken in now and then, so
    // that it does not pile up. A move or resize handed to the window manager
    // still asks, to see its button come up.
    if (!g_wm_drag_started &&
        (shell::mouse_down(shell::MouseButton::left) || shell::mouse_down(shell::MouseButton::right))) {
        if (now - g_motion_taken_at >= cursor_recheck_seconds) {
            g_pointer_motion.moved();
            g_motion_taken_at = now;
        }
        g_cursor_measured = false;
        return g_cursor_inside;
    }
    // Asking the server is a round trip that sleeps until it answers: it is
    // asked again only when the pointer moved, the window got an event
    // (moved, resized, entered, left) or a while has passed. The motion is
    // taken in every frame here.
    const bool pointer_moved = g_pointer_motion.moved();
    g_motion_taken_at = now;
    const uint64_t events = shell::pointer_event_count();
    if (g_cursor_measured && !pointer_moved && events == g_cursor_events_at &&
        now - g_cursor_measured_at < cursor_recheck_seconds)
        return g_cursor_inside;
    Window root = 0, child = 0;
    int root_x = 0, root_y = 0, x = 0, y = 0;
    unsigned int mask = 0;
    // The window's size comes from the shell, which tracks it from the
    // configure events.
    if (XQueryPointer(w.display, w.window, &root, &child, &root_x, &root_y, &x, &y, &mask)) {
        const int width = static_cast<int>(shell::window_width());
        const int height = static_cast<int>(shell::window_height());
        g_cursor_inside = x >= 0 && x < width && y >= 0 && y < height;
        if (g_wm_drag_started && (mask & Button1Mask) == 0) {
            cancel_wm_drag(w, root_x, root_y);
            g_wm_drag_started = false;
        }
        g_cursor_measured = true;
        g_cursor_measured_at = now;
        g_cursor_events_at = events;
    }
    return g_cursor_inside;
}

}  // namespace desktop::x11
