// Entry point: builds the window configuration and hands the main routine
// to the window shell.
#include <cstdio>
#include <optional>
#include <string>

#include "app/app.h"
#include "app/command_line.h"
#include "app/frame_geometry.h"
#include "desktop/desktop.h"
#include "shell/window.h"

int main(int argc, char** argv) {
    // Arguments select the headless converter; none starts the window.
    if (std::optional<int> status = run_command_line(argc, argv)) return *status;

    desktop::init_desktop();

    // The window opens without icons: startup decodes the built-in picture
    // once, for the header and the window icons, after the window shows.
    shell::WindowConfig config;
    config.title = "Zedudoz Color picker";
    config.width = static_cast<int>(design_width);
    config.height = static_cast<int>(design_height);
    config.high_dpi = true;
    config.resizable = true;
    config.fullscreen = false;
    config.sample_count = 1;

    std::string error;
    if (!shell::open_window(config, &error)) {
        std::fprintf(stderr, "zedudoz: %s\n", error.c_str());
        return 1;
    }
    const int status = run_main();
    shell::close_window();
    return status;
}
