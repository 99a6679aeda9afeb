// Reading a whole text file, and replacing one so that a crash or power cut
// at any moment leaves either the old or the new content, never a mix.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The whole file, or nothing when it cannot be read or is not valid UTF-8.
std::optional<std::string> read_text_file(const std::filesystem::path& path);

// Writes the content to "<name>.tmp" in the same directory, flushes it to
// disk and renames it over the file. Returns whether the file was replaced;
// on failure the old file is untouched.
bool replace_file(const std::filesystem::path& path, std::string_view content);

// The temporary file replace_file writes first; never read.
std::filesystem::path temporary_path_for(const std::filesystem::path& path);
