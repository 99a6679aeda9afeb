/*
 * Pins down three helpers around desktop portal requests: the object path a request gets, the
 * local path inside a file URI, and the moment a request counts as expired. Each takes plain
 * values, the clock readings included, so the tests need neither a bus connection nor real
 * waiting.
 */
#include <gtest/gtest.h>

#include <limits>

#include "desktop/portal_text.h"

namespace desktop {
namespace {

TEST(PortalText, RequestPathFromTheConnectionsUniqueName) {
    EXPECT_EQ(portal_request_path(":1.42", "zedudoz1"),
              "/org/freedesktop/portal/desktop/request/1_42/zedudoz1");
    EXPECT_EQ(portal_request_path(":1.4.2", "t"), "/org/freedesktop/portal/desktop/request/1_4_2/t");
}

TEST(PortalText, FileUriPaths) {
    struct Case {
        const char* uri;
        std::optional<std::string> path;
    };
    const Case cases[] = {
        {"file:///tmp/out.png", "/tmp/out.png"},
        {"FILE:///tmp/out.png", "/tmp/out.png"},
        {"file://localhost/home/a/Screenshot.png", "/home/a/Screenshot.png"},
        {"file:///home/a/Bilder/Bildschirmfoto%20vom%202024.png",
         "/home/a/Bilder/Bildschirmfoto vom 2024.png"},
        {"file:///tmp/%E2%82%AC.png", "/tmp/\xE2\x82\xAC.png"},
        {"file:///tmp/a.png?x=1", "/tmp/a.png"},
        {"file://otherhost/tmp/a.png", std::nullopt},
        {"https://example.org/a.png", std::nullopt},
        {"file:", std::nullopt},
        {"file://tmp/a.png", std::nullopt},
        {"file:///tmp/%00.png", std::nullopt},
        {"file:///tmp/%zz.png", std::nullopt},
        {"file:///tmp/a%2", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(file_uri_path(c.uri), c.path) << c.uri;
}

TEST(PortalText, RequestRunsOutOfTimeAtTheTimeout) {
    EXPECT_FALSE(portal_timed_out(10.0, 10.0));
    EXPECT_FALSE(portal_timed_out(10.0, 10.0 + portal_timeout_seconds - 0.001));
    EXPECT_TRUE(portal_timed_out(10.0, 10.0 + portal_timeout_seconds));
    // NaN has to count as expired: a bare elapsed >= timeout is false for NaN and would keep the
    // request waiting forever.
    EXPECT_TRUE(portal_timed_out(10.0, std::numeric_limits<double>::quiet_NaN()));
}

}  // namespace
}  // namespace desktop
