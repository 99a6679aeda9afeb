#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "shell/window.h"

namespace {

// Runs in a fresh child process (the binary re-executed for this test
// alone), so the window the other tests share is not open there.
void open_without_display() {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    shell::WindowConfig config;
    config.title = "no display";
    config.width = 64;
    config.height = 64;
    std::string error;
    if (shell::open_window(config, &error)) std::exit(2);
    if (error.empty() || error.find('\n') != std::string::npos) std::exit(3);
    std::fprintf(stderr, "[%s]\n", error.c_str());
    std::exit(0);
}

TEST(WindowShellDeathTest, NoDisplayGivesAOneLineError) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(open_without_display(), ::testing::ExitedWithCode(0), "\\[.*display.*\\]");
}

}  // namespace
