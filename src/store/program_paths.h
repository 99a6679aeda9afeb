// Where the program keeps its two files: beside the executable.
#pragma once

#include <filesystem>

// The directory holding the running executable, or "." when the operating
// system cannot tell or the path has no parent.
std::filesystem::path program_dir();
std::filesystem::path state_file_path();
std::filesystem::path palette_file_path();
