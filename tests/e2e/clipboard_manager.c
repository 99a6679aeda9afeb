/* A stand-in clipboard manager for the end-to-end tests: it owns the
 * CLIPBOARD_MANAGER selection and answers a SAVE_TARGETS request (ICCCM) by
 * reading the clipboard's UTF8_STRING, taking the clipboard over and serving
 * that text from then on. Prints "ready" once it owns the selection and
 * "saved TEXT" after each hand-over. */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <stdio.h>
#include <string.h>

/* Holds raw bytes with no terminating zero; saved_length alone says how many count. Filled by
   fetch_clipboard and served by main. */
static char saved[4096];
static int saved_length = 0;

/* The clipboard's text, fetched into `saved`; 0 when it has none. */
static int fetch_clipboard(Display* display, Window window, Atom clipboard, Atom utf8,
                           Atom property, Time time) {
    /* Only asks: the clipboard's owner writes the text to `property` on our window, and a
       SelectionNotify event then tells that it is there. */
    XConvertSelection(display, clipboard, utf8, property, window, time);
    XEvent event;
    do {
        XNextEvent(display, &event);
    } while (event.type != SelectionNotify);
    /* None means the owner could not convert to UTF-8, or that nobody owns the clipboard, in which
       case the X server sends this event itself. */
    if (event.xselection.property == None) return 0;
    Atom type;
    int format;
    unsigned long count, rest;
    unsigned char* data = NULL;
    /* The length is counted in 32-bit units, so 4096 / 4 = 1024 units ask for at most the 4096
       bytes that fit. True deletes the property once it has been read to its end. */
    if (XGetWindowProperty(display, window, property, 0, sizeof saved / 4, True, AnyPropertyType,
                           &type, &format, &count, &rest, &data) != Success || !data) {
        return 0;
    }
    saved_length = (int)(count < sizeof saved ? count : sizeof saved);
    memcpy(saved, data, (size_t)saved_length);
    XFree(data);
    return 1;
}

/* Ends a selection request. The request's own fields are echoed so that the requestor can match
   the answer to it; `property` names where the data was put, or is None for a refusal. */
static void reply(Display* display, const XSelectionRequestEvent* request, Atom property) {
    XSelectionEvent notify;
    memset(&notify, 0, sizeof notify);
    notify.type = SelectionNotify;
    notify.requestor = request->requestor;
    notify.selection = request->selection;
    notify.target = request->target;
    notify.property = property;
    notify.time = request->time;
    XSendEvent(display, request->requestor, False, NoEventMask, (XEvent*)&notify);
    XFlush(display);
}

int main(void) {
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "clipboard_manager: no display\n");
        return 1;
    }
    /* Never mapped: the window exists to own selections and to receive the fetched property. */
    const Window window =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    const Atom manager = XInternAtom(display, "CLIPBOARD_MANAGER", False);
    const Atom save_targets = XInternAtom(display, "SAVE_TARGETS", False);
    const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const Atom targets = XInternAtom(display, "TARGETS", False);
    const Atom property = XInternAtom(display, "CLIPBOARD_MANAGER_DATA", False);
    XSetSelectionOwner(display, manager, window, CurrentTime);
    /* XSetSelectionOwner reports no failure, so the owner is read back. The round trip also means
       that the claim has reached the server before "ready" is printed. */
    if (XGetSelectionOwner(display, manager) != window) return 1;
    printf("ready\n");
    fflush(stdout);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != SelectionRequest) continue;
        const XSelectionRequestEvent* request = &event.xselectionrequest;
        if (request->selection == manager && request->target == save_targets) {
            const int ok = fetch_clipboard(display, window, clipboard, utf8, property,
                                           request->time);
            /* Must follow the fetch: once this window owns the clipboard, the previous owner can
               no longer be asked for its text. It comes before the reply so that the client is
               told of success only after the takeover was requested. */
            if (ok) XSetSelectionOwner(display, clipboard, window, CurrentTime);
            reply(display, request, ok ? request->property : None);
            if (ok) {
                /* The precision bounds the print, because `saved` has no terminating zero. */
                printf("saved %.*s\n", saved_length, saved);
                fflush(stdout);
            }
        } else if (request->selection == clipboard && request->target == utf8) {
            /* The data must be in place before the reply, since the requestor reads the property
               when notified. Format 8 makes saved_length a count of bytes. */
            XChangeProperty(display, request->requestor, request->property, utf8, 8,
                            PropModeReplace, (unsigned char*)saved, saved_length);
            reply(display, request, request->property);
        } else if (request->selection == clipboard && request->target == targets) {
            /* The target list is the single atom UTF8_STRING. Xlib takes format 32 data as an
               array of longs, which is the size of an Atom. */
            XChangeProperty(display, request->requestor, request->property, XA_ATOM, 32,
                            PropModeReplace, (unsigned char*)&utf8, 1);
            reply(display, request, request->property);
        } else {
            /* Other requests are refused explicitly, so the requestor need not wait for a timeout. */
            reply(display, request, None);
        }
    }
}
