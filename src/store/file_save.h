// Saving one of the program's files the way every save goes: into its
// folder (made on first use), never over a file that exists but cannot be
// read (that one is set aside first), and with a sentence saying why when
// it fails.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "store/text_file.h"

struct FileSave {
    bool written = false;
    std::string problem;  // why it was not written, for the failed-save sign
    std::optional<std::filesystem::path> set_aside;  // where an unusable old file went
};

// Sets aside the file at `path` when `current` (what reading it just gave)
// says it cannot be used, then replaces it with the content.
FileSave save_file_over(const std::filesystem::path& path, const TextFileRead& current,
                        std::string_view content);
// Reads the file first to know whether it must be set aside.
FileSave save_file(const std::filesystem::path& path, std::string_view content);

// The sign's sentences.
std::string write_problem_text(const std::filesystem::path& path, const WriteOutcome& outcome);
std::string set_aside_text(const std::filesystem::path& path, const std::filesystem::path& kept_as);
std::string unreadable_text(const std::filesystem::path& path, const TextFileRead& read);
std::string lock_busy_text();
