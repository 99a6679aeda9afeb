#include "store/program_paths.h"

#include <string>
#include <system_error>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

namespace {

std::filesystem::path executable_path() {
#ifdef _WIN32
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return {};
        // A full buffer means the path may have been cut short.
        if (n < buffer.size()) {
            buffer.resize(n);
            return std::filesystem::path(buffer);
        }
        if (buffer.size() >= 32768) return {};
        buffer.resize(buffer.size() * 2);
    }
#else
    std::error_code error;
    std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    return path;
#endif
}

}  // namespace

std::filesystem::path program_dir() {
    std::filesystem::path parent = executable_path().parent_path();
    if (parent.empty()) return ".";
    return parent;
}

std::filesystem::path state_file_path() { return program_dir() / "state.txt"; }

std::filesystem::path palette_file_path() { return program_dir() / "palette.txt"; }
