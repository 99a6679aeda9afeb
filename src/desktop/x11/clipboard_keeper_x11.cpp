// Keeping the clipboard after the process ends on X11. An X selection lives
// only as long as its owner, so a child process owns it: it hands the text
// to the clipboard manager (ICCCM's SAVE_TARGETS) when one runs, and
// otherwise serves requests until another client takes the clipboard. The
// parent returns once the child owns it.
#include "desktop/linux/backends.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>


namespace desktop::x11 {

namespace {

// How long a clipboard manager may take to copy the text before the child
// serves it on its own.
constexpr int manager_patience_ms = 5000;
// XWayland: how long the child waits for the Wayland bridge's first request.
constexpr int bridge_patience_ms = 2000;

struct Atoms {
    Atom clipboard, targets, utf8, text, text_plain, manager, save_targets, property, save_list;
};

Atoms intern_atoms(Display* display) {
    return {XInternAtom(display, "CLIPBOARD", False),
            XInternAtom(display, "TARGETS", False),
            XInternAtom(display, "UTF8_STRING", False),
            XInternAtom(display, "TEXT", False),
            XInternAtom(display, "text/plain;charset=utf-8", False),
            XInternAtom(display, "CLIPBOARD_MANAGER", False),
            XInternAtom(display, "SAVE_TARGETS", False),
            XInternAtom(display, "ZEDUDOZ_CLIPBOARD", False),
            XInternAtom(display, "ZEDUDOZ_SAVE_TARGETS", False)};
}

// A server timestamp for the ownership, from a property change of our own.
Time server_time(Display* display, Window window, Atom property) {
    XSelectInput(display, window, PropertyChangeMask);
    XChangeProperty(display, window, property, XA_STRING, 8, PropModeAppend, nullptr, 0);
    XEvent event;
    XWindowEvent(display, window, PropertyChangeMask, &event);
    return event.xproperty.time;
}

void answer(Display* display, const XSelectionRequestEvent& request, const Atoms& atoms,
            const std::string& text) {
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.time = request.time;
    // Obsolete clients name no property: the target stands for it.
    const Atom property = request.property != None ? request.property : request.target;
    reply.property = property;
    if (request.target == atoms.targets) {
        const Atom offered[] = {atoms.targets, atoms.utf8, XA_STRING, atoms.text,
                                atoms.text_plain};
        XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(offered), 5);
    } else if (request.target == atoms.utf8 || request.target == XA_STRING ||
               request.target == atoms.text || request.target == atoms.text_plain) {
        const Atom type = request.target == atoms.text ? atoms.utf8 : request.target;
        XChangeProperty(display, request.requestor, property, type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(text.data()),
                        static_cast<int>(text.size()));
    } else {
        reply.property = None;
    }
    XSendEvent(display, request.requestor, False, NoEventMask,
               reinterpret_cast<XEvent*>(&reply));
    XFlush(display);
}

// The child: owns the clipboard, tells the parent (one byte, 1 when it owns
// it), then serves until it is no longer needed.
//
// On XWayland the compositor's window manager (wlroots') passes an X
// selection on to the Wayland clipboard only if an X window has the focus
// when the owner answers its first request: so the parent, whose window
// has it, hears from the child once that request is answered. The same
// window manager owns CLIPBOARD_MANAGER and answers SAVE_TARGETS at once
// without saving anything, so there the child serves on its own.
int serve(const std::string& text, int ready, bool xwayland) {
    bool reported = false;
    const auto report = [ready, &reported](char owned) {
        if (reported) return;
        (void)!write(ready, &owned, 1);
        close(ready);
        reported = true;
    };
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        report(0);
        return 1;
    }
    const Atoms atoms = intern_atoms(display);
    const Window window =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    const Time time = server_time(display, window, atoms.property);
    XSetSelectionOwner(display, atoms.clipboard, window, time);
    if (XGetSelectionOwner(display, atoms.clipboard) != window) {
        report(0);
        return 1;
    }
    if (!xwayland) report(1);

    bool handing_over = !xwayland && XGetSelectionOwner(display, atoms.manager) != None;
    if (handing_over) {
        // The targets to save, in a property the manager reads and answers with.
        const Atom saved[] = {atoms.utf8, XA_STRING, atoms.text_plain};
        XChangeProperty(display, window, atoms.save_list, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(saved), 3);
        XConvertSelection(display, atoms.manager, atoms.save_targets, atoms.save_list, window,
                          time);
        XFlush(display);
    }
    pollfd fd{ConnectionNumber(display), POLLIN, 0};
    for (;;) {
        if (XPending(display) == 0) {
            const int patience = !reported ? bridge_patience_ms : handing_over ? manager_patience_ms : -1;
            if (poll(&fd, 1, patience) == 0) {
                handing_over = false;
                report(1);
            }
            if (XPending(display) == 0) continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == SelectionRequest) {
            answer(display, event.xselectionrequest, atoms, text);
            report(1);
        } else if (event.type == SelectionClear) {
            break;  // another client has the clipboard now
        } else if (event.type == SelectionNotify && event.xselection.selection == atoms.manager) {
            // The manager has the text (a property of None: it failed, and
            // this process goes on serving).
            if (event.xselection.property != None) break;
            handing_over = false;
        }
    }
    report(1);
    XCloseDisplay(display);
    return 0;
}

}  // namespace

bool keep_clipboard_text(const std::string& utf8) {
    const bool xwayland = server_is_xwayland();
    int ready[2];
    if (pipe(ready) != 0) return false;
    const pid_t child = fork();
    if (child < 0) {
        close(ready[0]);
        close(ready[1]);
        return false;
    }
    if (child == 0) {
        // Detached from the caller: its own session, no terminal, none of
        // the parent's files (a caller reading our output must see it end).
        setsid();
        const int null = open("/dev/null", O_RDWR);
        for (int fd = 0; fd <= 2; ++fd) dup2(null, fd);
        rlimit limit{};
        const int last = getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < 65536
                             ? static_cast<int>(limit.rlim_cur)
                             : 65536;
        for (int fd = 3; fd < last; ++fd) {
            if (fd != ready[1]) close(fd);
        }
        _exit(serve(utf8, ready[1], xwayland));
    }
    close(ready[1]);
    char owned = 0;
    const bool told = read(ready[0], &owned, 1) == 1;
    close(ready[0]);
    return told && owned == 1;
}

}  // namespace desktop::x11
