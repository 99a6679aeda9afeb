// Entry point: builds the window configuration and hands the main routine
// to the window shell.
#include <cstdio>
#include <optional>
#include <string>

#include "app/app.h"
#include "app/command_line.h"
#include "desktop/desktop.h"
#include "shell/builtin_image.h"
#include "shell/image.h"
#include "shell/window.h"

int main(int argc, char** argv) {
    // Arguments select the headless converter; none starts the window.
    if (std::optional<int> status = run_command_line(argc, argv)) return *status;

    desktop::init_desktop();

    std::optional<shell::Image> picture = decode_builtin_image();
    if (!picture) {
        std::fprintf(stderr, "zedudoz: Failed to load icon\n");
        return 1;
    }
    shell::WindowConfig config;
    config.title = "Zedudoz Color picker";
    config.width = 520;
    config.height = 330;
    config.high_dpi = true;
    config.resizable = true;
    config.fullscreen = false;
    config.sample_count = 1;
    for (int size : {16, 32, 64}) config.icons.push_back(shell::resize_lanczos3(*picture, size, size));

    std::string error;
    if (!shell::open_window(config, &error)) {
        std::fprintf(stderr, "zedudoz: %s\n", error.c_str());
        return 1;
    }
    const int status = run_main();
    shell::close_window();
    return status;
}
