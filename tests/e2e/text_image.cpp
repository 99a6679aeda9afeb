// Draws one line of text as the window's tooltip draws its text (regular
// face, size 11.5, at x 8 on the centre line 11, text color on the tooltip's
// fill) and writes the frame to a PNG. The e2e tests compare a tooltip the
// program shows with it, pixel for pixel.
//
//   text_image TEXT WIDTH OUT.png
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/theme.h"
#include "draw/shapes.h"
#include "draw/text.h"
#include "shell/gfx.h"
#include "shell/image.h"
#include "shell/window.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: text_image TEXT WIDTH OUT.png\n");
        return 2;
    }
    shell::WindowConfig config;
    config.title = "text image";
    config.width = std::atoi(argv[2]);
    config.height = 22;
    config.high_dpi = false;
    config.resizable = false;
    std::string error;
    if (!shell::open_window(config, &error)) {
        std::fprintf(stderr, "text_image: %s\n", error.c_str());
        return 1;
    }
    DrawState state;
    if (!create_shape_material(&state.shape_material, &error)) {
        std::fprintf(stderr, "text_image: %s\n", error.c_str());
        return 1;
    }
    state.regular_font = find_system_font(regular_font_candidates, FontWeight::regular);
    shell::pump_events();
    shell::clear_scissor();
    shell::clear_background(
        shell::to_color8(theme::tooltip.r, theme::tooltip.g, theme::tooltip.b, theme::tooltip.a));
    shell::set_camera(1.0f / shell::display_scale(), shell::window_width(), shell::window_height());
    draw_text(state, argv[1], 8, 11, 11.5f, false, theme::text, 0);

    shell::Image image;
    std::vector<uint8_t> rows;
    if (!shell::read_framebuffer(&rows, &image.width, &image.height)) return 1;
    // Read back bottom row first; PNG rows go top first.
    image.rgba.resize(rows.size());
    const std::size_t stride = static_cast<std::size_t>(image.width) * 4;
    for (int y = 0; y < image.height; ++y) {
        std::copy_n(rows.begin() + static_cast<std::ptrdiff_t>((image.height - 1 - y) * stride),
                    stride, image.rgba.begin() + static_cast<std::ptrdiff_t>(y * stride));
    }
    shell::end_frame();
    if (!shell::save_png(argv[3], image, &error)) {
        std::fprintf(stderr, "text_image: %s\n", error.c_str());
        return 1;
    }
    shell::close_window();
    return 0;
}
