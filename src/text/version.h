#pragma once

// The program's version text, shown in the header and by --version.
inline constexpr const char* program_version = "v1.0.1-orchid-edition";
