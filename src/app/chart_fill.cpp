/*
 * Computes the chart's pixels ahead of time on a worker, with the future's validity as the only
 * state: start, poll, then take.
 */
#include "app/chart_fill.h"

#include <chrono>
#include <system_error>

#include "color/planes.h"

namespace {

std::vector<uint8_t> filled_chart_pixels() {
    std::vector<uint8_t> pixels(static_cast<size_t>(chart_texture_width) * chart_texture_height * 4);
    fill_chart_texture(pixels);
    return pixels;
}

}  // namespace

void start_chart_fill(ChartFill& fill) {
    if (fill.pixels.valid()) return;
    try {
        fill.pixels = std::async(std::launch::async, filled_chart_pixels);
    } catch (const std::system_error&) {
        // No thread to be had: the pixels are filled when they are taken.
    }
}

bool chart_fill_done(const ChartFill& fill) {
    // The validity test must come first, as waiting on an empty future is undefined.
    return fill.pixels.valid() &&
           fill.pixels.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

std::vector<uint8_t> take_chart_pixels(ChartFill& fill) {
    // get() empties the future, so another take fills the pixels anew.
    if (fill.pixels.valid()) return fill.pixels.get();
    return filled_chart_pixels();
}
