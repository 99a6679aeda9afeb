// The headless side of the program: the subcommands (convert, palette,
// pick), --help and --version.
#pragma once

#include <optional>

// Handles the command line. Without arguments returns nothing and the window
// starts; otherwise runs the command and returns the exit status (0 done,
// 1 a pick cancelled, 2 bad usage or input that cannot be read).
std::optional<int> run_command_line(int argc, char** argv);
