/*
 * Builds the object path on which a portal request answers, turns the returned file URI into a
 * local path and decides when to stop waiting. The functions keep no state; malformed URIs give an
 * empty optional, so a caller has to test the result before opening a file.
 */
#include "desktop/portal_text.h"

namespace desktop {

namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string portal_request_path(std::string_view unique_name, std::string_view token) {
    std::string sender(unique_name.substr(unique_name.starts_with(':') ? 1 : 0));
    for (char& c : sender)
        if (c == '.') c = '_';
    std::string path = "/org/freedesktop/portal/desktop/request/";
    path += sender;
    path += '/';
    path += token;
    return path;
}

std::optional<std::string> file_uri_path(std::string_view uri) {
    constexpr std::string_view scheme = "file://";
    if (uri.size() < scheme.size()) return std::nullopt;
    for (size_t i = 0; i < scheme.size(); ++i) {
        const char c = uri[i];
        const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != scheme[i]) return std::nullopt;
    }
    std::string_view rest = uri.substr(scheme.size());
    // The host part: empty or "localhost".
    if (rest.starts_with("localhost/")) rest.remove_prefix(9);
    // Any other host leaves its name in front of the slash and is refused here.
    if (!rest.starts_with('/')) return std::nullopt;
    std::string path;
    for (size_t i = 0; i < rest.size(); ++i) {
        const char c = rest[i];
        if (c == '#' || c == '?') break;
        if (c != '%') {
            path += c;
            continue;
        }
        // An escape cut off by the end of the text counts as a bad digit, so "%4" at the end
        // refuses the whole URI.
        const int hi = i + 1 < rest.size() ? hex_value(rest[i + 1]) : -1;
        const int lo = i + 2 < rest.size() ? hex_value(rest[i + 2]) : -1;
        if (hi < 0 || lo < 0) return std::nullopt;
        const char decoded = static_cast<char>(hi * 16 + lo);
        if (decoded == '\0') return std::nullopt;
        path += decoded;
        i += 2;
    }
    return path;
}

bool portal_timed_out(double started, double now) {
    // Negated so that a NaN time counts as timed out.
    return !(now - started < portal_timeout_seconds);
}

}  // namespace desktop
