// The plain-text side of talking to xdg-desktop-portal: request object
// paths, the file URI a screenshot arrives as, and the request's deadline.
// No D-Bus here, so it is tested without a bus.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace desktop {

// A request that has not answered by then ends the pick as cancelled.
constexpr double portal_timeout_seconds = 30.0;

// The object path the portal gives the request made with `token` by the
// connection `unique_name` (":1.42" gives ".../request/1_42/TOKEN").
std::string portal_request_path(std::string_view unique_name, std::string_view token);

// The local path of a "file://" URI, percent-decoded; nothing for other
// schemes, remote hosts, relative paths and encoded NUL bytes.
std::optional<std::string> file_uri_path(std::string_view uri);

// Whether a request started at `started` has run out of time at `now`.
bool portal_timed_out(double started, double now);

}  // namespace desktop
