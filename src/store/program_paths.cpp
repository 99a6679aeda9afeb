/*
 * Decides which folder holds the program's files and words that folder for people.
 * system_folder_facts wraps the questions to the system in functions, and choose_state_folder goes
 * through the candidate folders with their answers until one fits. The functions that ask the
 * system have a Windows and a POSIX form behind the same names. A failed query becomes an empty
 * path, a missing value or false, and the choice moves on or falls back to the program's folder.
 */
#include "store/program_paths.h"

#include <cstdlib>
#include <string>
#include <system_error>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <pwd.h>
#include <unistd.h>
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
        // Bounds the doubling. From 260 characters the sizes run 520, 1040 and so on up to 33280,
        // and a buffer of that size that is still full gives up with an empty path.
        if (buffer.size() >= 32768) return {};
        buffer.resize(buffer.size() * 2);
    }
#else
    std::error_code error;
    // On Linux this link names the running program's file, wherever it was started from and
    // whatever argv[0] says.
    std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    return path;
#endif
}

#ifdef _WIN32

std::optional<std::filesystem::path> env_value(const char* name) {
    const std::wstring wide(name, name + std::char_traits<char>::length(name));
    const wchar_t* value = _wgetenv(wide.c_str());
    if (!value || !*value) return std::nullopt;
    return std::filesystem::path(value);
}

// Windows has no write bit worth asking about: try making a file there.
bool can_write_in(const std::filesystem::path& dir) {
    // The process id keeps two running copies from probing with the same name, as CREATE_NEW fails
    // when the file exists.
    const std::filesystem::path probe = dir / ("zedudoz-probe-" + std::to_string(GetCurrentProcessId()));
    HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    // Closing the handle also deletes the probe.
    CloseHandle(file);
    return true;
}

#else

std::optional<std::filesystem::path> env_value(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value) return std::nullopt;
    return std::filesystem::path(value);
}

bool can_write_in(const std::filesystem::path& dir) {
    // Making a file in a directory takes search permission as well as write permission.
    return ::access(dir.c_str(), W_OK | X_OK) == 0;
}

#endif

}  // namespace

std::filesystem::path program_dir() {
    std::filesystem::path parent = executable_path().parent_path();
    if (parent.empty()) return ".";
    return parent;
}

FolderFacts system_folder_facts() {
    FolderFacts facts;
    facts.env = env_value;
    facts.exists = [](const std::filesystem::path& path) {
        std::error_code error;
        // Looks at the link itself, so a dangling symbolic link counts as existing; a failed query
        // counts as absent.
        return std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::not_found &&
               !error;
    };
    facts.writable_dir = can_write_in;
#ifndef _WIN32
    if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir && user->pw_dir[0] == '/') {
        // Copied into a path of its own, since a later call may overwrite the record getpwuid
        // returned.
        facts.home = std::filesystem::path(user->pw_dir);
    }
#endif
    return facts;
}

StateFolder choose_state_folder(const std::filesystem::path& program_dir, const FolderFacts& facts) {
#ifdef _WIN32
    if (facts.writable_dir(program_dir)) return StateFolder{program_dir, true};
    if (const std::optional<std::filesystem::path> appdata = facts.env("APPDATA")) {
        return StateFolder{*appdata / "Zedudoz", false};
    }
    return StateFolder{program_dir, true};
#else
    const bool holds_files = facts.exists(program_dir / "state.txt") || facts.exists(program_dir / "palette.txt");
    // Files alone do not make the copy portable: when the folder cannot be written, the search
    // moves on to the user's configuration folder.
    if (holds_files && facts.writable_dir(program_dir)) return StateFolder{program_dir, true};
    // A relative XDG_CONFIG_HOME is invalid and ignored, as XDG says.
    if (const std::optional<std::filesystem::path> config = facts.env("XDG_CONFIG_HOME");
        config && config->is_absolute()) {
        return StateFolder{*config / "zedudoz", false};
    }
    std::optional<std::filesystem::path> home = facts.env("HOME");
    // A relative HOME is treated like a missing one, as it would make the folder depend on the
    // working directory.
    if (!home || !home->is_absolute()) home = facts.home;
    if (home) return StateFolder{*home / ".config" / "zedudoz", false};
    return StateFolder{program_dir, true};
#endif
}

StateFolder find_state_folder() { return choose_state_folder(program_dir(), system_folder_facts()); }

std::string path_text(const std::filesystem::path& path) {
    // UTF-8, as the window draws text; path::string() would go through the
    // Windows code page and throw on a name it cannot hold.
    const std::u8string bytes = path.u8string();
    return std::string(bytes.begin(), bytes.end());
}

std::string state_folder_text(const StateFolder& folder) {
    std::string text = "Colors and settings are kept in ";
    text += path_text(folder.dir);
    text += folder.portable ? " (a portable copy: beside the program)\n" : "\n";
    return text;
}

std::string display_folder(const std::filesystem::path& dir) {
#ifdef _WIN32
    return path_text(dir);
#else
    const std::optional<std::filesystem::path> home_path = env_value("HOME");
    const std::string text = path_text(dir);
    if (!home_path) return text;
    std::string home = path_text(*home_path);
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    // The character after the home path has to be a slash or the end: with home "/home/me",
    // "/home/me/x" becomes "~/x" but "/home/men/x" stays whole. A home of "/" is left out, or
    // every absolute path would get a tilde.
    if (home.size() > 1 && text.starts_with(home) && (text.size() == home.size() || text[home.size()] == '/')) {
        std::string shown = "~";
        shown += text.substr(home.size());
        return shown;
    }
    return text;
#endif
}
