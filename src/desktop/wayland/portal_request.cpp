// The portal request over sd-bus. The connection's Hello, the signal match,
// the method call and its reply all go through sd-bus's queues, advanced by
// sd_bus_process from the frame loop, so no call waits for the bus.
#include "desktop/wayland/portal_request.h"

#include <systemd/sd-bus.h>

#include <string_view>

#include "desktop/portal_text.h"

namespace desktop::portal {

namespace {

constexpr const char* portal_service = "org.freedesktop.portal.Desktop";
constexpr const char* portal_object = "/org/freedesktop/portal/desktop";
constexpr const char* screenshot_interface = "org.freedesktop.portal.Screenshot";
constexpr const char* request_interface = "org.freedesktop.portal.Request";
// A Response's code: 0 success, 1 cancelled by the user, 2 anything else.
constexpr uint32_t response_cancelled = 1;

enum class Stage { none, connecting, screenshot, pick_color, done };

struct Request {
    sd_bus* bus = nullptr;
    sd_bus_slot* call = nullptr;
    sd_bus_slot* match = nullptr;
    Stage stage = Stage::none;
    double started = 0;
    unsigned serial = 0;
    std::string path;  // the request object whose Response we wait for
    // Why the screenshot was not had, when the color pick is asked instead.
    std::string screenshot_failure;
    PortalResult result;
};

Request g_request;

void drop_slots() {
    g_request.call = sd_bus_slot_unref(g_request.call);
    g_request.match = sd_bus_slot_unref(g_request.match);
}

void finish(PortalResult result) {
    drop_slots();
    g_request.stage = Stage::done;
    g_request.result = std::move(result);
}

void fail(std::string why, bool declined = false) {
    if (!g_request.screenshot_failure.empty())
        why = g_request.screenshot_failure + "; the desktop's color picker: " + why;
    PortalResult result{PortalResult::Kind::failed, {}, 0, 0, 0, std::move(why), declined};
    finish(std::move(result));
}

bool ask(Stage stage);

// Where the screenshot is refused or missing, the desktop's own picker.
void screenshot_failed(const std::string& why) {
    if (g_request.stage == Stage::screenshot) {
        g_request.screenshot_failure = "the screenshot portal " + why;
        ask(Stage::pick_color);
    } else {
        fail(why);
    }
}

// A method call's error, as a reason.
std::string error_text(sd_bus_message* message) {
    const sd_bus_error* error = sd_bus_message_get_error(message);
    const char* text = error ? (error->message ? error->message : error->name) : nullptr;
    return text ? std::string("answered \"") + text + "\"" : "answered with an error";
}

// Reads a Response's results: "uri" for a screenshot, "color" for a pick.
int on_response(sd_bus_message* message, void*, sd_bus_error*) {
    uint32_t code = 2;
    if (sd_bus_message_read(message, "u", &code) < 0) code = 2;
    std::string uri;
    bool has_color = false;
    double rgb[3] = {0, 0, 0};
    if (code == 0 && sd_bus_message_enter_container(message, 'a', "{sv}") > 0) {
        while (sd_bus_message_enter_container(message, 'e', "sv") > 0) {
            const char* key = nullptr;
            if (sd_bus_message_read(message, "s", &key) < 0 || !key) break;
            const std::string_view name = key;
            const char* text = nullptr;
            if (name == "uri" && sd_bus_message_read(message, "v", "s", &text) >= 0 && text) {
                uri = text;
            } else if (name == "color" &&
                       sd_bus_message_read(message, "v", "(ddd)", &rgb[0], &rgb[1], &rgb[2]) >= 0) {
                has_color = true;
            } else if (sd_bus_message_skip(message, "v") < 0) {
                break;
            }
            sd_bus_message_exit_container(message);
        }
    }
    if (g_request.stage == Stage::screenshot) {
        if (code == 0 && !uri.empty())
            finish({PortalResult::Kind::image, uri, 0, 0, 0, {}, false});
        else if (code == response_cancelled)
            fail("the screenshot was cancelled", true);  // asking again would ask twice
        else
            screenshot_failed(code == 0 ? "gave no image" : "refused the screenshot");
    } else if (g_request.stage == Stage::pick_color) {
        if (code == 0 && has_color)
            finish({PortalResult::Kind::color, {}, rgb[0], rgb[1], rgb[2], {}, false});
        else if (code == response_cancelled)
            fail("cancelled", true);
        else
            fail(code == 0 ? "gave no color" : "refused");
    }
    return 0;
}

// The method's reply names the request object; portals older than the
// handle token may name another one than the path we predicted.
int on_reply(sd_bus_message* message, void*, sd_bus_error*) {
    if (sd_bus_message_is_method_error(message, nullptr)) {
        screenshot_failed(error_text(message));
        return 0;
    }
    const char* path = nullptr;
    if (sd_bus_message_read(message, "o", &path) < 0 || !path) {
        screenshot_failed("gave no request object");
        return 0;
    }
    if (g_request.path != path) {
        g_request.path = path;
        g_request.match = sd_bus_slot_unref(g_request.match);
        if (sd_bus_match_signal_async(g_request.bus, &g_request.match, nullptr, path,
                                      request_interface, "Response", on_response, nullptr,
                                      nullptr) < 0)
            screenshot_failed("cannot be listened to");
    }
    return 0;
}

// Subscribes to the request's Response, then calls the method: the order
// that cannot miss an answer that comes quickly.
bool ask(Stage stage) {
    drop_slots();
    g_request.stage = stage;
    const char* unique = nullptr;
    if (sd_bus_get_unique_name(g_request.bus, &unique) < 0 || !unique) {
        fail("the D-Bus session bus gave no name");
        return false;
    }
    const std::string token = "zedudoz" + std::to_string(++g_request.serial);
    g_request.path = portal_request_path(unique, token);
    int r = sd_bus_match_signal_async(g_request.bus, &g_request.match, nullptr,
                                      g_request.path.c_str(), request_interface, "Response",
                                      on_response, nullptr, nullptr);
    if (r >= 0) {
        if (stage == Stage::screenshot)
            r = sd_bus_call_method_async(g_request.bus, &g_request.call, portal_service,
                                         portal_object, screenshot_interface, "Screenshot",
                                         on_reply, nullptr, "sa{sv}", "", 2, "handle_token", "s",
                                         token.c_str(), "interactive", "b", 0);
        else
            r = sd_bus_call_method_async(g_request.bus, &g_request.call, portal_service,
                                         portal_object, screenshot_interface, "PickColor",
                                         on_reply, nullptr, "sa{sv}", "", 1, "handle_token", "s",
                                         token.c_str());
    }
    if (r < 0) {
        if (stage == Stage::screenshot) {
            screenshot_failed("cannot be called");
            return g_request.stage != Stage::done;
        }
        fail("cannot be called");
        return false;
    }
    return true;
}

void close_bus() {
    drop_slots();
    if (g_request.bus) g_request.bus = sd_bus_flush_close_unref(g_request.bus);
}

// Tells the portal to drop a request that is still open.
void close_portal_request() {
    if (!g_request.bus || g_request.path.empty() ||
        (g_request.stage != Stage::screenshot && g_request.stage != Stage::pick_color))
        return;
    sd_bus_message* message = nullptr;
    if (sd_bus_message_new_method_call(g_request.bus, &message, portal_service,
                                       g_request.path.c_str(), request_interface, "Close") >= 0) {
        sd_bus_message_set_expect_reply(message, 0);
        sd_bus_send(g_request.bus, message, nullptr);
    }
    sd_bus_message_unref(message);
}

}  // namespace

void start_request(double now) {
    cancel_request();
    g_request.started = now;
    g_request.result = {};
    g_request.path.clear();
    g_request.screenshot_failure.clear();
    // No session bus (none running, or no address) fails here or in the
    // first poll; both end the pick.
    if (sd_bus_open_user(&g_request.bus) < 0) {
        g_request.bus = nullptr;
        fail("there is no D-Bus session bus");
        return;
    }
    g_request.stage = Stage::connecting;
}

PortalResult poll_request(double now) {
    if (g_request.stage == Stage::none)
        return {PortalResult::Kind::failed, {}, 0, 0, 0, "no request was made", false};
    if (g_request.stage != Stage::done && g_request.bus) {
        // Each call handles one message; what is not waiting returns 0.
        for (int i = 0; i < 64; ++i) {
            const int r = sd_bus_process(g_request.bus, nullptr);
            if (r < 0) {
                fail("the D-Bus session bus connection broke");
                break;
            }
            if (r == 0) break;
            if (g_request.stage == Stage::done) break;
        }
        if (g_request.stage == Stage::connecting) {
            const int ready = sd_bus_is_ready(g_request.bus);
            if (ready < 0 || sd_bus_is_open(g_request.bus) <= 0)
                fail("there is no D-Bus session bus");
            else if (ready > 0)
                ask(Stage::screenshot);
        }
    }
    if (g_request.stage != Stage::done && portal_timed_out(g_request.started, now)) {
        close_portal_request();
        const std::string within =
            " within " + std::to_string(static_cast<int>(portal_timeout_seconds)) + " s";
        fail(g_request.stage == Stage::pick_color ? "no answer" + within
                                                  : "the screenshot portal did not answer" + within);
    }
    if (g_request.stage == Stage::done) close_bus();
    return g_request.stage == Stage::done ? g_request.result : PortalResult{};
}

void cancel_request() {
    close_portal_request();
    close_bus();
    g_request.stage = Stage::none;
}

}  // namespace desktop::portal
