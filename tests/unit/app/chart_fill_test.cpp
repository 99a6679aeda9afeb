#include "app/chart_fill.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "app/app_state.h"
#include "app/color_area.h"
#include "color/planes.h"

namespace {

// Polls until the worker has finished, with a generous deadline.
bool wait_done(const ChartFill& fill) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!chart_fill_done(fill)) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

std::vector<uint8_t> chart_pixels_filled_here() {
    std::vector<uint8_t> pixels(static_cast<size_t>(chart_texture_width) * chart_texture_height * 4);
    fill_chart_texture(pixels);
    return pixels;
}

TEST(ChartFill, PixelsAreTheChartsHoweverFarTheWorkerGot) {
    const std::vector<uint8_t> expected = chart_pixels_filled_here();
    enum class Taken { never_started, while_running, when_done };
    for (const Taken taken : {Taken::never_started, Taken::while_running, Taken::when_done}) {
        SCOPED_TRACE(static_cast<int>(taken));
        ChartFill fill;
        if (taken != Taken::never_started) start_chart_fill(fill);
        if (taken == Taken::when_done) {
            ASSERT_TRUE(wait_done(fill));
        }
        if (taken == Taken::never_started) {
            EXPECT_FALSE(chart_fill_done(fill));
        }
        EXPECT_EQ(take_chart_pixels(fill), expected);
        // Taken: nothing is left running or waiting.
        EXPECT_FALSE(fill.pixels.valid());
        EXPECT_FALSE(chart_fill_done(fill));
    }
}

// The frame's cache step turns finished pixels into the texture in any
// format, and waits for them only in a chart format. (Without a window the
// texture is the layer's placeholder, but it is made.)
TEST(ChartFill, TextureIsMadeOnceTheFillIsDoneOrWhenTheChartShows) {
    struct Case {
        const char* what;
        ColorFormat format;
        bool started, done, made;
    };
    const Case cases[] = {
        {"not started, no chart", ColorFormat::RGBA, false, false, false},
        {"not started, chart", ColorFormat::LAB, false, false, true},
        {"running, chart", ColorFormat::XYY, true, false, true},
        {"done, no chart", ColorFormat::OKLCH, true, true, true},
        {"done, chart", ColorFormat::XYZ, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AppState app;
        app.current.color = ColorState::default_record();
        app.current.format = c.format;
        if (c.started) start_chart_fill(app.textures.chart_fill);
        if (c.done) {
            ASSERT_TRUE(wait_done(app.textures.chart_fill));
        }
        update_area_caches(app);
        EXPECT_EQ(app.textures.chart.has_value(), c.made);
        EXPECT_EQ(app.textures.chart_fill.pixels.valid(), c.started && !c.made);
    }
}

}  // namespace
