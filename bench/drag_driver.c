/* Drags the pointer back and forth inside one window and measures what the
 * window's program spends on it: the share of a core it uses (user and
 * kernel time from /proc), the frames it presents (damage reports on the
 * window) and its resident memory at the end.
 *
 * Usage: drag_driver PID WINDOW X0 Y0 X1 Y1 WARMUP SECONDS [SERVER_PID]
 *
 * The button is pressed at (X0, Y0) (window coordinates) and the pointer then
 * sweeps to (X1, Y1) and back, one way per second, moved every 8 ms (twice a
 * frame at 60 Hz, so that every frame sees it moved). After WARMUP seconds
 * of dragging, SECONDS are measured; then the button is released. One line:
 *   seconds=S cpu=PERCENT user=PERCENT system=PERCENT frames=N rss_kib=N
 *   [server_cpu=PERCENT]
 * A present may reach the server as several requests (one per rectangle):
 * damage within 3 ms of the last counted report is the same frame. */
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <time.h>
#include <unistd.h>

#define MOTION_PERIOD 0.008
#define SWEEP_SECONDS 1.0
#define SAME_FRAME_MS 3

static double now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

/* utime and stime of a process (every thread), in seconds. */
static int cpu_times(long pid, double *user, double *system) {
    char path[64], buffer[4096];
    snprintf(path, sizeof path, "/proc/%ld/stat", pid);
    FILE *f = fopen(path, "r");
    if (!f) return 0;
    size_t n = fread(buffer, 1, sizeof buffer - 1, f);
    fclose(f);
    buffer[n] = 0;
    /* The command name may hold spaces: fields count from the last ')'. */
    char *p = strrchr(buffer, ')');
    if (!p) return 0;
    unsigned long long utime = 0, stime = 0;
    if (sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime, &stime) != 2)
        return 0;
    const double tick = (double)sysconf(_SC_CLK_TCK);
    *user = (double)utime / tick;
    *system = (double)stime / tick;
    return 1;
}

static long resident_kib(long pid) {
    char path[64], line[256];
    snprintf(path, sizeof path, "/proc/%ld/status", pid);
    FILE *f = fopen(path, "r");
    if (!f) return 0;
    long kib = 0;
    while (fgets(line, sizeof line, f))
        if (strncmp(line, "VmRSS:", 6) == 0) kib = strtol(line + 6, NULL, 10);
    fclose(f);
    return kib;
}

struct Counter {
    int damage_event;
    long frames;
    Time last;
    int any;
};

static void take_events(Display *display, struct Counter *counter) {
    while (XPending(display)) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != counter->damage_event) continue;
        const XDamageNotifyEvent *damage = (const XDamageNotifyEvent *)&event;
        if (!counter->any || damage->timestamp - counter->last >= SAME_FRAME_MS) {
            ++counter->frames;
            counter->last = damage->timestamp;
            counter->any = 1;
        }
        XDamageSubtract(display, damage->damage, None, None);
    }
}

/* Drives the drag for `seconds`, counting presented frames meanwhile. */
static void drag_for(Display *display, struct Counter *counter, double seconds, double started,
                     int x0, int y0, int x1, int y1) {
    const double end = now() + seconds;
    for (;;) {
        const double t = now();
        if (t >= end) break;
        /* A triangle wave: x0 to x1 in one sweep, back in the next. */
        double phase = fmod(t - started, 2 * SWEEP_SECONDS) / SWEEP_SECONDS;
        if (phase > 1) phase = 2 - phase;
        XTestFakeMotionEvent(display, -1, (int)lround(x0 + (x1 - x0) * phase),
                             (int)lround(y0 + (y1 - y0) * phase), CurrentTime);
        XFlush(display);
        const double next = t + MOTION_PERIOD;
        for (;;) {
            take_events(display, counter);
            const double left = next - now();
            if (left <= 0) break;
            fd_set fds;
            FD_ZERO(&fds);
            FD_SET(ConnectionNumber(display), &fds);
            struct timeval timeout = {0, (suseconds_t)(left * 1e6)};
            select(ConnectionNumber(display) + 1, &fds, NULL, NULL, &timeout);
        }
    }
}

int main(int argc, char **argv) {
    if (argc < 9) {
        fprintf(stderr, "usage: %s PID WINDOW X0 Y0 X1 Y1 WARMUP SECONDS [SERVER_PID]\n", argv[0]);
        return 2;
    }
    const long pid = strtol(argv[1], NULL, 10);
    const Window window = (Window)strtoul(argv[2], NULL, 0);
    const int wx0 = atoi(argv[3]), wy0 = atoi(argv[4]), wx1 = atoi(argv[5]), wy1 = atoi(argv[6]);
    const double warmup = atof(argv[7]), seconds = atof(argv[8]);
    const long server = argc > 9 ? strtol(argv[9], NULL, 10) : 0;

    Display *display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "drag_driver: cannot open the display\n");
        return 1;
    }
    int event_base = 0, error_base = 0, test_event = 0, test_error = 0, major = 0, minor = 0;
    if (!XDamageQueryExtension(display, &event_base, &error_base) ||
        !XTestQueryExtension(display, &test_event, &test_error, &major, &minor)) {
        fprintf(stderr, "drag_driver: the server lacks DAMAGE or XTEST\n");
        return 1;
    }
    struct Counter counter = {event_base + XDamageNotify, 0, 0, 0};

    Window child;
    int x0, y0, x1, y1;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), wx0, wy0, &x0, &y0, &child);
    XTranslateCoordinates(display, window, DefaultRootWindow(display), wx1, wy1, &x1, &y1, &child);
    XDamageCreate(display, window, XDamageReportNonEmpty);

    /* The first motion after another client moved the pointer may be missed:
     * move twice before pressing. */
    XTestFakeMotionEvent(display, -1, x0 + 1, y0, CurrentTime);
    XTestFakeMotionEvent(display, -1, x0, y0, CurrentTime);
    XSync(display, False);
    usleep(100000);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XSync(display, False);

    const double started = now();
    drag_for(display, &counter, warmup, started, x0, y0, x1, y1);

    double user0 = 0, system0 = 0, user1 = 0, system1 = 0, su0 = 0, ss0 = 0, su1 = 0, ss1 = 0;
    if (!cpu_times(pid, &user0, &system0)) {
        fprintf(stderr, "drag_driver: process %ld is gone\n", pid);
        return 1;
    }
    if (server) cpu_times(server, &su0, &ss0);
    counter.frames = 0;
    const double t0 = now();
    drag_for(display, &counter, seconds, started, x0, y0, x1, y1);
    const double t1 = now();
    const int alive = cpu_times(pid, &user1, &system1);
    if (server) cpu_times(server, &su1, &ss1);
    const long rss = resident_kib(pid);

    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
    XCloseDisplay(display);
    if (!alive) {
        fprintf(stderr, "drag_driver: process %ld ended during the drag\n", pid);
        return 1;
    }
    const double span = t1 - t0;
    const double user = (user1 - user0) / span * 100, system = (system1 - system0) / span * 100;
    printf("seconds=%.3f cpu=%.2f user=%.2f system=%.2f frames=%ld rss_kib=%ld", span, user + system,
           user, system, counter.frames, rss);
    if (server) printf(" server_cpu=%.2f", ((su1 - su0) + (ss1 - ss0)) / span * 100);
    printf("\n");
    return 0;
}
