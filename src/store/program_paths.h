// Where the program keeps its two files: beside the executable for a
// portable copy, otherwise in the user's own configuration folder.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

// The directory holding the running executable, or "." when the operating
// system cannot tell or the path has no parent.
std::filesystem::path program_dir();

struct StateFolder {
    std::filesystem::path dir;
    bool portable = false;  // beside the executable
};

// The environment and file-system questions the choice depends on, so that
// it can be tested without changing the process.
struct FolderFacts {
    std::function<std::optional<std::filesystem::path>(const char*)> env;  // unset or empty: nothing
    std::function<bool(const std::filesystem::path&)> exists;
    std::function<bool(const std::filesystem::path&)> writable_dir;
    std::optional<std::filesystem::path> home;  // from the user database, when HOME is unset
};

// Linux: the executable's folder when it already holds state.txt or
// palette.txt and is writable; otherwise $XDG_CONFIG_HOME/zedudoz (an
// absolute one), else $HOME/.config/zedudoz. Windows: the executable's
// folder when writable, else %APPDATA%\Zedudoz. With no home to be found,
// the executable's folder.
StateFolder choose_state_folder(const std::filesystem::path& program_dir, const FolderFacts& facts);
FolderFacts system_folder_facts();
// The folder this process uses; startup asks once and keeps the answer.
StateFolder find_state_folder();

inline std::filesystem::path state_file_in(const StateFolder& folder) { return folder.dir / "state.txt"; }
inline std::filesystem::path palette_file_in(const StateFolder& folder) { return folder.dir / "palette.txt"; }

// The folder as a person reads it: under the home folder written "~/...".
std::string display_folder(const std::filesystem::path& dir);
// A path as UTF-8 text.
std::string path_text(const std::filesystem::path& path);
// The line --help prints about it.
std::string state_folder_text(const StateFolder& folder);
