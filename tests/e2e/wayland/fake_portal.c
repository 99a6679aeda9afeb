/* A stand-in for xdg-desktop-portal's Screenshot interface on the session
 * bus, for the tests of the answers the real portal seldom gives:
 *
 *   fake_portal silent        take requests, never answer them
 *   fake_portal refuse R,G,B  refuse screenshots; PickColor answers R,G,B
 *   fake_portal uri URI       answer screenshots with URI
 *   fake_portal code N        answer every call with response code N and no
 *                             results (1: the user cancelled, 2: refused)
 *
 * Prints "ready" once it owns the portal's name, then a line per call it
 * gets ("Screenshot", "PickColor", "Close"). */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <systemd/sd-bus.h>

/* Both are set once in main before the bus is served, and then only read by `answer`. */
static const char *mode = "";
static const char *argument = "";

static void say(const char *line) {
    printf("%s\n", line);
    /* Output to a pipe is buffered in blocks, so without the flush a waiting test would not see
       the line. */
    fflush(stdout);
}

/* The request object the portal makes for the caller's handle token. */
static void request_path(sd_bus_message *m, const char *token, char *out, size_t size) {
    const char *sender = sd_bus_message_get_sender(m);
    char name[128] = "";
    /* Drops the colon of the caller's unique bus name; the loop below then turns dots into
       underscores, which object paths allow. Sender ":1.42" with token "t" gives a path ending in
       "request/1_42/t". */
    snprintf(name, sizeof name, "%s", sender && sender[0] == ':' ? sender + 1 : "unknown");
    for (char *c = name; *c; ++c)
        if (*c == '.') *c = '_';
    snprintf(out, size, "/org/freedesktop/portal/desktop/request/%s/%s", name, token);
}

/* Reads the arguments in signature order, the parent window string and then the options, because a
   message is read front to back. Returns a negative error when the message cannot be read. */
static int read_token(sd_bus_message *m, char *token, size_t size) {
    const char *parent = NULL;
    int r = sd_bus_message_read(m, "s", &parent);
    if (r < 0) return r;
    /* The token used when the options carry no handle_token. */
    snprintf(token, size, "t");
    if ((r = sd_bus_message_enter_container(m, 'a', "{sv}")) < 0) return r;
    while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
        const char *key = NULL;
        if ((r = sd_bus_message_read(m, "s", &key)) < 0) return r;
        const char *value = NULL;
        /* The string belongs to the message, so it is copied out. Other options have their value
           skipped, since an entry must be consumed before its container can be left. */
        if (strcmp(key, "handle_token") == 0 && sd_bus_message_read(m, "v", "s", &value) >= 0)
            snprintf(token, size, "%s", value);
        else if ((r = sd_bus_message_skip(m, "v")) < 0)
            return r;
        sd_bus_message_exit_container(m);
    }
    return sd_bus_message_exit_container(m);
}

/* Serves both calls in two steps: the method reply hands back the request's path, then a Response
   signal on that path carries the outcome. An error before the reply is returned to sd-bus, which
   reports it to the caller. */
static int answer(sd_bus_message *m, int pick_color) {
    say(pick_color ? "PickColor" : "Screenshot");
    char token[128], path[512];
    int r = read_token(m, token, sizeof token);
    if (r < 0) return r;
    request_path(m, token, path, sizeof path);
    /* Sent before any signal, so the caller has the path by the time a Response arrives. */
    if ((r = sd_bus_reply_method_return(m, "o", path)) < 0) return r;
    sd_bus *bus = sd_bus_message_get_bus(m);
    /* The caller now holds a request handle but gets no Response on it. */
    if (strcmp(mode, "silent") == 0) return 0;
    /* Applies to both calls. The final 0 is the number of entries in the results dictionary. */
    if (strcmp(mode, "code") == 0)
        return sd_bus_emit_signal(bus, path, "org.freedesktop.portal.Request", "Response", "ua{sv}",
                                  (uint32_t)strtoul(argument, NULL, 10), 0);
    /* Code 0 means success, followed by one result: the key "uri" with a string variant. */
    if (!pick_color && strcmp(mode, "uri") == 0)
        return sd_bus_emit_signal(bus, path, "org.freedesktop.portal.Request", "Response", "ua{sv}",
                                  0u, 1, "uri", "s", argument);
    /* Screenshot calls in the remaining modes end here with code 2 and no results. */
    if (!pick_color) /* refuse */
        return sd_bus_emit_signal(bus, path, "org.freedesktop.portal.Request", "Response", "ua{sv}",
                                  2u, 0);
    /* Numbers that cannot be read stay 0: "0.5,0.25" gives 0.5, 0.25, 0. */
    double rgb[3] = {0, 0, 0};
    sscanf(argument, "%lf,%lf,%lf", &rgb[0], &rgb[1], &rgb[2]);
    /* The color is one structure of three doubles inside the variant. */
    return sd_bus_emit_signal(bus, path, "org.freedesktop.portal.Request", "Response", "ua{sv}", 0u,
                              1, "color", "(ddd)", rgb[0], rgb[1], rgb[2]);
}

static int on_screenshot(sd_bus_message *m, void *data, sd_bus_error *error) {
    (void)data;
    (void)error;
    return answer(m, 0);
}

static int on_pick_color(sd_bus_message *m, void *data, sd_bus_error *error) {
    (void)data;
    (void)error;
    return answer(m, 1);
}

/* Acknowledges the call with an empty reply; no Response signal follows. */
static int on_close(sd_bus_message *m, void *data, sd_bus_error *error) {
    (void)data;
    (void)error;
    say("Close");
    return sd_bus_reply_method_return(m, "");
}

/* sd-bus checks calls against these signatures before running a handler, and read_token relies on
   that layout. */
static const sd_bus_vtable screenshot_vtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Screenshot", "sa{sv}", "o", on_screenshot, 0),
    SD_BUS_METHOD("PickColor", "sa{sv}", "o", on_pick_color, 0),
    SD_BUS_VTABLE_END,
};

/* Request paths vary with caller and token, so main registers this table as a fallback for the
   whole subtree instead of adding an object per request. */
static const sd_bus_vtable request_vtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Close", "", "", on_close, 0),
    SD_BUS_VTABLE_END,
};

int main(int argc, char **argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: fake_portal silent | refuse R,G,B | uri URI | code N\n");
        return 2;
    }
    mode = argv[1];
    /* Never null, so the number parsing in `answer` always has a string to read. */
    argument = argc > 2 ? argv[2] : "";
    sd_bus *bus = NULL;
    /* The name is requested last, so a client that sees it finds both interfaces already served.
       With flags 0 the request fails if another process, such as the real portal, owns the name. */
    if (sd_bus_open_user(&bus) < 0 ||
        sd_bus_add_object_vtable(bus, NULL, "/org/freedesktop/portal/desktop",
                                 "org.freedesktop.portal.Screenshot", screenshot_vtable, NULL) < 0 ||
        sd_bus_add_fallback_vtable(bus, NULL, "/org/freedesktop/portal/desktop/request",
                                   "org.freedesktop.portal.Request", request_vtable, NULL, NULL) < 0 ||
        sd_bus_request_name(bus, "org.freedesktop.portal.Desktop", 0) < 0) {
        fprintf(stderr, "fake_portal: cannot serve on the session bus\n");
        return 1;
    }
    say("ready");
    for (;;) {
        /* A positive result means progress was made and more may be queued, so the queue is
           drained before the wait, which has no time limit. */
        int r = sd_bus_process(bus, NULL);
        if (r < 0) return 1;
        if (r > 0) continue;
        if (sd_bus_wait(bus, (uint64_t)-1) < 0) return 1;
    }
}
