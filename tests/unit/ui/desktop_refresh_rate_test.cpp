/*
 * Feeds made-up display modes to the refresh rate choice and made-up timings to the rate formula,
 * so no display is needed. The choice pulls modes by index through one callback, until that
 * returns nothing, and the current rate through a second one.
 */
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
    // A rate counts from 30 Hz up, the bound included. The highest such mode wins, then the
    // current rate, then 60: {0, 29} with a current rate of 75 gives 75, while {0, 29.9} with no
    // current rate gives 60.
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
            // This list never ends, so only the cap on the index stops the search.
            return i < 1025 ? 60.0 : 240.0;
        },
        [] { return std::optional<double>(); });
    EXPECT_DOUBLE_EQ(rate, 60.0);
    EXPECT_EQ(highest_index, 1024);
}

TEST(RefreshRate, ModeRateFromItsTiming) {
    struct Case {
        const char* name;
        uint64_t dot_clock;
        uint32_t h_total, v_total;
        bool double_scan, interlace;
        double expected;
    };
    // The rate is dot_clock / (h_total * v_total), doubled for interlace and halved for double
    // scan: 74250000 / (2200 * 1125) is 30, so 60 interlaced. A zero total gives 0 instead of a
    // division.
    const Case cases[] = {
        {"1920 x 1080 at 60", 148500000, 2200, 1125, false, false, 60.0},
        {"2560 x 1440 at 144", 586590000, 2720, 1497, false, false, 144.06},
        {"1920 x 1080 interlaced", 74250000, 2200, 1125, false, true, 60.0},
        {"320 x 200 double-scanned", 12588000, 400, 262, true, false, 60.06},
        {"no timing (Xvfb)", 0, 0, 0, false, false, 0.0},
        {"clock without totals", 148500000, 0, 1125, false, false, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(desktop::mode_refresh_rate(c.dot_clock, c.h_total, c.v_total, c.double_scan,
                                               c.interlace),
                    c.expected, 0.01)
            << c.name;
}

}  // namespace
