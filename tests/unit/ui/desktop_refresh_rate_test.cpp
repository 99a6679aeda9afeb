#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "desktop/refresh_rate.h"

namespace {

struct Case {
    const char* name;
    std::vector<double> modes;
    std::optional<double> current;
    double expected;
};

TEST(RefreshRate, HighestModeRateWithFallbacks) {
    const Case cases[] = {
        {"highest mode, not the current one", {60, 75, 144}, 60, 144},
        {"fractional rates", {59.95, 74.97}, 59.95, 74.97},
        {"every mode 1 Hz, current 1 Hz", {1, 1, 1}, 1, 60},
        {"modes below 30, current usable", {0, 29}, 75, 75},
        {"modes below 30, current unreadable", {0, 29.9}, std::nullopt, 60},
        {"no modes at all (Xvfb)", {}, 0, 60},
        {"exactly 30", {30}, std::nullopt, 30},
    };
    for (const Case& c : cases) {
        const double rate = desktop::choose_refresh_rate(
            [&](int i) -> std::optional<double> {
                if (i < static_cast<int>(c.modes.size())) return c.modes[i];
                return std::nullopt;
            },
            [&] { return c.current; });
        EXPECT_DOUBLE_EQ(rate, c.expected) << c.name;
    }
}

TEST(RefreshRate, LooksAtTheFirst1025ModesOnly) {
    int highest_index = -1;
    const double rate = desktop::choose_refresh_rate(
        [&](int i) -> std::optional<double> {
            highest_index = std::max(highest_index, i);
            return i < 1025 ? 60.0 : 240.0;
        },
        [] { return std::optional<double>(); });
    EXPECT_DOUBLE_EQ(rate, 60.0);
    EXPECT_EQ(highest_index, 1024);
}

}  // namespace
