/* A plain X window filled with one color, for the end-to-end tests of the
 * screen picker. Usage: color_window X Y WIDTH HEIGHT RRGGBB [grab-root|compositor]
 * Prints "ready WINDOW-ID" once the window is mapped, then one line per
 * pointer button press it receives ("press BUTTON X Y"). With grab-root it
 * first takes a passive grab of button 1 on the root window, as some
 * desktops do, so that no other client can; with compositor it claims the
 * selection a compositing manager owns (it composites nothing). */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char** argv) {
    if (argc != 6 && argc != 7) {
        fprintf(stderr, "usage: color_window X Y WIDTH HEIGHT RRGGBB [grab-root|compositor]\n");
        return 2;
    }
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "color_window: no display\n");
        return 1;
    }
    const int screen = DefaultScreen(display);
    const unsigned long rgb = strtoul(argv[5], NULL, 16);
    XColor color;
    color.red = (unsigned short)(((rgb >> 16) & 0xFF) * 257);
    color.green = (unsigned short)(((rgb >> 8) & 0xFF) * 257);
    color.blue = (unsigned short)((rgb & 0xFF) * 257);
    color.flags = DoRed | DoGreen | DoBlue;
    if (!XAllocColor(display, DefaultColormap(display, screen), &color)) {
        fprintf(stderr, "color_window: cannot allocate the color\n");
        return 1;
    }
    XSetWindowAttributes attributes;
    attributes.background_pixel = color.pixel;
    attributes.event_mask = ButtonPressMask | ButtonReleaseMask | StructureNotifyMask | ExposureMask;
    Window window = XCreateWindow(display, RootWindow(display, screen), atoi(argv[1]), atoi(argv[2]),
                                  (unsigned)atoi(argv[3]), (unsigned)atoi(argv[4]), 0,
                                  CopyFromParent, InputOutput, CopyFromParent,
                                  CWBackPixel | CWEventMask, &attributes);
    XSizeHints hints;
    hints.flags = USPosition | PPosition;
    hints.x = atoi(argv[1]);
    hints.y = atoi(argv[2]);
    XSetWMNormalHints(display, window, &hints);
    XStoreName(display, window, "color_window");
    const char* mode = argc == 7 ? argv[6] : "";
    if (strcmp(mode, "compositor") == 0) {
        char name[32];
        snprintf(name, sizeof name, "_NET_WM_CM_S%d", screen);
        XSetSelectionOwner(display, XInternAtom(display, name, False), window, CurrentTime);
    }
    if (strcmp(mode, "grab-root") == 0)
        XGrabButton(display, Button1, AnyModifier, RootWindow(display, screen), False,
                    ButtonPressMask | ButtonReleaseMask, GrabModeAsync, GrabModeAsync, None, None);
    XMapWindow(display, window);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify) {
            printf("ready %lu\n", (unsigned long)window);
        } else if (event.type == ButtonPress) {
            if (event.xbutton.window == window)
                printf("press %u %d %d\n", event.xbutton.button, event.xbutton.x, event.xbutton.y);
        }
        fflush(stdout);
    }
}
