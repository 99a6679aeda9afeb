// The unattended self-test: five formats, one screenshot each, one line.
#pragma once

#include <cstdint>
#include <string>

struct AppState;

enum class SmokeStatus { running, finished, failed };


// Runs the step that is due at clock value `t`, if any.
SmokeStatus run_smoke_step(AppState& app, double t);

// The output line for the given font state, line feed included.
std::string smoke_line(bool system_font);
