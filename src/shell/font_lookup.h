// The system's own answer to "which file is the sans-serif font": fontconfig
// on Linux, so that every distribution's font paths work. Windows has no
// such service here; its fonts are found by file name.
#pragma once

#include <filesystem>
#include <vector>

namespace shell {

// Scalable font files for "DejaVu Sans" (when installed) and then the
// "sans-serif" default, upright, in the regular or the bold weight; best
// first, possibly empty.
std::vector<std::filesystem::path> sans_font_files(bool bold);

}  // namespace shell
