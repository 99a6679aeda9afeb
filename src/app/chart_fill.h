// The chromaticity chart's pixels, filled on a worker thread: the fill takes
// longer than a frame (about 11 ms), so the frame that first shows the chart
// should not have to do it.
#pragma once

#include <cstdint>
#include <future>
#include <vector>

struct ChartFill {
    // Valid from the start of the fill until its pixels are taken.
    std::future<std::vector<uint8_t>> pixels;
};

// Starts the fill on a worker thread unless one was started already. When no
// thread can be had, take_chart_pixels fills the pixels itself.
void start_chart_fill(ChartFill& fill);

// Whether the worker has finished, so that take_chart_pixels returns at once.
bool chart_fill_done(const ChartFill& fill);

// The chart's RGBA pixels, chart_texture_width x chart_texture_height: the
// worker's (waiting for it while it runs), or filled here when none was
// started.
std::vector<uint8_t> take_chart_pixels(ChartFill& fill);
