// Reading a small text file without ever blocking on it, and replacing one
// so that a crash or power cut at any moment leaves either the old or the
// new content, never a mix, and nothing but a regular file of ours is
// written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

// The most a read takes in; the largest file the program writes is about
// 2 KB, and a longer one reads as its first part.
inline constexpr size_t text_file_read_limit = 64 * 1024;

enum class ReadStatus : uint8_t {
    ok,
    missing,      // no such file
    not_regular,  // a FIFO, device, directory...: read as missing, never opened for data
    unreadable,   // it exists but cannot be read (permission, I/O error)
    not_utf8,     // read, but not valid UTF-8
};

struct TextFileRead {
    ReadStatus status = ReadStatus::missing;
    std::string text;  // the content when status is ok
    std::error_code error;  // why, when unreadable
    bool ok() const { return status == ReadStatus::ok; }
    // A file is there but its content cannot be used: it is set aside
    // before anything replaces it.
    bool bad() const { return status == ReadStatus::unreadable || status == ReadStatus::not_utf8; }
};

// Opens without blocking (a FIFO never hangs it) and reads regular files
// only, at most text_file_read_limit bytes; a cut that splits a UTF-8
// sequence drops that sequence's start.
TextFileRead read_text_file(const std::filesystem::path& path);

struct WriteOutcome {
    bool written = false;
    bool read_only_file = false;  // the file is read-only: left as it is
    std::error_code error;        // why nothing was written
};

// Writes the content to a new temporary file with a unique name in the same
// directory, flushes it to disk and renames it over the file. The file's
// permissions are kept; a file without any write permission is not
// replaced. On failure the old file is untouched and the temporary file
// removed.
WriteOutcome replace_file(const std::filesystem::path& path, std::string_view content);

// Whether a directory entry is a temporary file that replace_file made for
// `path` (the name "<file name>.XXXXXX.tmp", six letters or digits).
bool is_temporary_name_for(const std::filesystem::path& path, std::string_view entry_name);

// Removes temporary files of replace_file for `path` left by a process that
// was killed while writing: only regular files of that name pattern that
// have not changed for a minute (a write in progress takes milliseconds).
void remove_leftover_temporary_files(const std::filesystem::path& path);

// Renames a file that cannot be used to "<name>.bad" (".bad.1", ".bad.2"
// ... when taken), never over an existing file. Returns the new path.
std::optional<std::filesystem::path> set_aside_file(const std::filesystem::path& path,
                                                    std::error_code* error);

// What tells one version of a file from the next without reading it.
struct FileStamp {
    bool exists = false;
    uint64_t size = 0;
    int64_t modified_ns = 0;
    uint64_t id = 0;  // inode: a rename over the file changes it
    bool operator==(const FileStamp&) const = default;
};
FileStamp file_stamp(const std::filesystem::path& path);

// Creates the directory and its missing parents; the directory itself gets
// owner-only access, as a per-user configuration folder should.
std::error_code make_private_directory(const std::filesystem::path& path);
