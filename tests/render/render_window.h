// One window for the whole render test binary, and a fixture that draws a
// frame and reads it back.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "draw/shapes.h"
#include "shell/gfx.h"
#include "shell/window.h"

inline constexpr int render_window_size = 512;

struct WindowSetup {
    bool ok = false;
    std::string error;
    DrawState state;
};

inline const WindowSetup& render_window() {
    static const WindowSetup setup = [] {
        WindowSetup result;
        shell::WindowConfig config;
        config.title = "render tests";
        config.width = render_window_size;
        config.height = render_window_size;
        if (!shell::open_window(config, &result.error)) return result;
        if (!create_shape_material(&result.state.shape_material, &result.error)) return result;
        result.ok = true;
        return result;
    }();
    return setup;
}

// Read-back pixels addressed from the top-left corner.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // rows bottom to top, as read

    shell::Color8 at(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return {};
        const size_t i = (static_cast<size_t>(height - 1 - y) * width + x) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
    }
    // Red channel, for gray or white-on-black pictures.
    int value(int x, int y) const { return at(x, y).r; }
};

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        const WindowSetup& setup = render_window();
        ASSERT_TRUE(setup.ok) << setup.error;
    }

    // Starts a frame with design units of `scale` physical pixels.
    DrawState begin_frame(float scale, shell::Color8 background = {0, 0, 0, 255}) {
        shell::pump_events();
        shell::clear_scissor();
        shell::clear_background(background);
        const float display = shell::display_scale();
        shell::set_camera(scale / display, shell::window_width(), shell::window_height());
        DrawState state = render_window().state;
        state.pixel_scale = scale;
        return state;
    }

    Pixels finish_frame() {
        Pixels pixels;
        EXPECT_TRUE(shell::read_framebuffer(&pixels.rgba, &pixels.width, &pixels.height));
        shell::end_frame();
        return pixels;
    }
};

inline int expected_byte(float v) {
    return static_cast<int>(std::lround(std::fmin(std::fmax(v, 0.0f), 1.0f) * 255.0f));
}
