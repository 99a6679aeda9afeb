// The headless side of the program: `zedudoz convert`, --help and --version.
// Nothing here opens a window or touches the state files.
#pragma once

#include <optional>

// Handles the command line. Without arguments returns nothing and the window
// starts; otherwise runs the command and returns the exit status (0 done,
// 2 bad usage or a text that cannot be read).
std::optional<int> run_command_line(int argc, char** argv);
