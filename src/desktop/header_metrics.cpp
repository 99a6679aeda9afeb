// The header's metrics, published by the frame loop and read by the main
// window's own hit testing, which runs outside the frame code.
#include <atomic>
#include <cmath>
#include <limits>

#include "desktop/desktop.h"
#include "desktop/header_metrics.h"

namespace desktop {

namespace {
std::atomic<int32_t> g_header_height{0};
std::atomic<int32_t> g_window_height{0};
std::atomic<int32_t> g_control_strip_width{0};
}  // namespace

int32_t metric_to_int(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);  // truncates towards zero
}

void publish_header_metrics(const HeaderMetricsValues& metrics) {
    g_header_height.store(metrics.header_height);
    g_window_height.store(metrics.window_height);
    g_control_strip_width.store(metrics.control_strip_width);
}

HeaderMetricsValues read_header_metrics() {
    return {g_header_height.load(), g_window_height.load(), g_control_strip_width.load()};
}

}  // namespace desktop
