// The main routine, startup and one frame of the program.
#pragma once

#include <string>

struct AppState;

// Builds the application state; false with a message when the program
// cannot run (the shape shader or the built-in picture failed).
bool startup(AppState& app, std::string* error);

enum class FrameResult { running, finished, failed };
FrameResult run_frame(AppState& app);

// Runs startup and the frame cycle until the window closes or the self-test
// ends; returns the process exit status.
int run_main();
