#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "desktop/desktop.h"
#include "desktop/pacing.h"

namespace {

TEST(HeaderMetrics, ConversionTruncatesSaturatesAndMapsNanToZero) {
    struct Case {
        double value;
        int32_t expected;
    };
    const Case cases[] = {
        {32.0, 32},
        {31.99, 31},
        {-2.7, -2},
        {2147483647.0, 2147483647},
        {1e12, 2147483647},
        {-1e12, std::numeric_limits<int32_t>::min()},
        {std::nan(""), 0},
        {std::numeric_limits<double>::infinity(), 2147483647},
    };
    for (const Case& c : cases) EXPECT_EQ(desktop::metric_to_int(c.value), c.expected) << c.value;
}

TEST(FramePacing, WaitsOnlyForTheRestOfThePeriod) {
    // 60 Hz, 5 ms into the frame: about 11.67 ms left.
    EXPECT_EQ(desktop::pacing_wait_ns(60.0, 10.0, 10.005), 11666667);
    // A frame that took longer than the period starts the next one at once.
    EXPECT_EQ(desktop::pacing_wait_ns(60.0, 10.0, 10.02), -1);
    EXPECT_EQ(desktop::pacing_wait_ns(144.0, 0.0, 1.0 / 144.0), -1);
    // Values that are not numbers never wait.
    EXPECT_EQ(desktop::pacing_wait_ns(std::nan(""), 0.0, 0.0), -1);
    EXPECT_EQ(desktop::pacing_wait_ns(60.0, std::nan(""), 0.0), -1);
}

}  // namespace
