/*
 * Reads, replaces, stamps and sets aside small text files, with one half for Windows and one for
 * POSIX systems behind the same functions. A read checks the file type, takes one byte more than
 * the limit to learn whether the file goes on, and leaves the verdict on the bytes to finish_read.
 * A replace writes a randomly named sibling, flushes it and only then renames it over the target.
 * The names come from shared helpers, and is_temporary_name_for must accept exactly what
 * temporary_candidate builds, because the leftover cleanup deletes by that pattern.
 */
#include "store/text_file.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <random>

#include "store/text_lines.h"
#include "text/utf8.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

constexpr std::string_view temporary_suffix = ".tmp";
// Used both to build a name and to recognise it: after a change, leftovers with the earlier length
// are no longer found.
constexpr size_t temporary_random_length = 6;
// A younger file may belong to another process that is still writing it.
constexpr auto leftover_age = std::chrono::seconds(60);

// A read cut at the limit may end inside a UTF-8 sequence; that partial
// sequence is dropped so that a long valid file stays valid.
void drop_cut_sequence(std::string& text) {
    const size_t n = text.size();
    // Three bytes back are enough: a sequence has at most four, so a cut one shows at most three.
    // If all three are continuation bytes nothing is dropped, and the validation that follows
    // judges the text.
    for (size_t back = 1; back <= 3 && back <= n; ++back) {
        const auto byte = static_cast<unsigned char>(text[n - back]);
        if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
        // The lead byte tells the full length. A text ending in E2 82 stops at back = 2 with
        // length 3, so both bytes go; ending in E2 82 AC it stops at back = 3 and stays whole.
        const size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        if (length > back) text.erase(n - back);
        return;
    }
}

TextFileRead finish_read(std::string text, bool cut) {
    // Must come before the validation, or a valid file cut inside a character would be reported as
    // not_utf8.
    if (cut) drop_cut_sequence(text);
    if (!is_valid_utf8(text)) return TextFileRead{ReadStatus::not_utf8, {}, {}};
    return TextFileRead{ReadStatus::ok, std::move(text), {}};
}

std::string random_letters() {
    // 62 characters in 6 places give about 56.8 billion names. A character added here must also be
    // accepted by is_temporary_name_for.
    static constexpr std::string_view alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device device;
    std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
    std::string letters;
    for (size_t i = 0; i < temporary_random_length; ++i) letters += alphabet[pick(device)];
    return letters;
}

std::filesystem::path temporary_candidate(const std::filesystem::path& path) {
    // The parts are appended to the file name, not joined as a new component, so the candidate
    // stays in the same directory and the later rename stays within it. "state.txt" may become
    // "state.txt.aB3xY9.tmp".
    std::filesystem::path candidate = path;
    candidate += ".";
    candidate += random_letters();
    candidate += temporary_suffix;
    return candidate;
}

std::filesystem::path bad_name(const std::filesystem::path& path, int n) {
    std::filesystem::path target = path;
    target += n == 0 ? std::string(".bad") : ".bad." + std::to_string(n);
    return target;
}

// Bounds the search for a free name: ".bad", then ".bad.1" to ".bad.999".
constexpr int set_aside_attempts = 1000;

// Another program's file in the folder may have a name the Windows code page
// cannot hold, where path::string() throws.
std::string utf8(const std::filesystem::path& path) {
    // u8string yields char8_t units, which std::string does not take directly, so the bytes are
    // copied over unchanged.
    const std::u8string bytes = path.u8string();
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

bool is_temporary_name_for(const std::filesystem::path& path, std::string_view entry_name) {
    std::string prefix = utf8(path.filename());
    prefix += '.';
    // The exact length keeps prefix and suffix from overlapping and the substr below in range. For
    // "state.txt" it is 10 + 6 + 4 = 20.
    if (entry_name.size() != prefix.size() + temporary_random_length + temporary_suffix.size()) return false;
    if (!entry_name.starts_with(prefix) || !entry_name.ends_with(temporary_suffix)) return false;
    const std::string_view letters = entry_name.substr(prefix.size(), temporary_random_length);
    // Rejects names that only look similar, such as "state.txt.my-old.tmp" with its hyphen.
    return std::all_of(letters.begin(), letters.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    });
}

void remove_leftover_temporary_files(const std::filesystem::path& path) {
    std::error_code error;
    // A bare file name has an empty parent path, which cannot be iterated; it means the current
    // directory.
    const std::filesystem::path directory = path.parent_path().empty() ? "." : path.parent_path();
    std::filesystem::directory_iterator entries(directory, error);
    if (error) return;
    const auto now = std::filesystem::file_time_type::clock::now();
    // Stepped with an error code: a folder that changes or fails while it
    // is read ends the look, it never throws.
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        const std::filesystem::directory_entry& entry = *entries;
        if (!is_temporary_name_for(path, utf8(entry.path().filename()))) continue;
        // Kept apart from the loop's own error, so that trouble with one entry skips that entry
        // and does not end the loop.
        std::error_code entry_error;
        // A symlink of that name is someone else's: only our regular files go.
        if (entry.is_symlink(entry_error) || !entry.is_regular_file(entry_error)) continue;
        const auto modified = entry.last_write_time(entry_error);
        // A time in the future gives a negative age, which also counts as too young, so the file
        // stays.
        if (entry_error || now - modified < leftover_age) continue;
        // A failed removal is ignored; the file is simply found again by a later call.
        std::filesystem::remove(entry.path(), entry_error);
    }
}

#ifdef _WIN32

namespace {

// To be called straight after the failing call, since a later API call may overwrite the code.
std::error_code last_error() {
    return std::error_code(static_cast<int>(GetLastError()), std::system_category());
}

bool write_all(HANDLE file, std::string_view content) {
    size_t written = 0;
    while (written < content.size()) {
        DWORD n = 0;
        // WriteFile counts in a DWORD, which can be narrower than size_t, so pieces of at most 1
        // MiB are written; n then advances by what was really taken.
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(content.size() - written, 1 << 20));
        if (!WriteFile(file, content.data() + written, chunk, &n, nullptr)) return false;
        written += n;
    }
    return true;
}

}  // namespace

TextFileRead read_text_file(const std::filesystem::path& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD code = GetLastError();
        // An empty result has the status missing. Every other code becomes unreadable, which makes
        // bad() true.
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return {};
        return TextFileRead{ReadStatus::unreadable, {}, std::error_code(static_cast<int>(code), std::system_category())};
    }
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) {
        return TextFileRead{ReadStatus::not_regular, {}, {}};
    }
    // Sharing all three kinds of access lets other programs open the file for writing, renaming or
    // deleting while this handle is open.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        // The file can vanish between the look at its attributes and the open, so missing is
        // tested again.
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return {};
        return TextFileRead{ReadStatus::unreadable, {}, std::error_code(static_cast<int>(code), std::system_category())};
    }
    // Asked of the open handle, because the name may have come to mean something else since the
    // first look.
    if (GetFileType(file) != FILE_TYPE_DISK) {
        CloseHandle(file);
        return TextFileRead{ReadStatus::not_regular, {}, {}};
    }
    // One byte above the limit is a probe: 65537 bytes read means the file is longer, while a file
    // of exactly 65536 bytes is not cut.
    std::string text(text_file_read_limit + 1, '\0');
    size_t got = 0;
    bool failed = false;
    while (got < text.size()) {
        DWORD n = 0;
        if (!ReadFile(file, text.data() + got, static_cast<DWORD>(text.size() - got), &n, nullptr)) {
            failed = true;
            break;
        }
        // A successful read of zero bytes is the end of the file.
        if (n == 0) break;
        got += n;
    }
    // Taken before CloseHandle, which could change the last error.
    const std::error_code error = failed ? last_error() : std::error_code{};
    CloseHandle(file);
    if (failed) return TextFileRead{ReadStatus::unreadable, {}, error};
    const bool cut = got > text_file_read_limit;
    // Drops the probe byte and the zero filling that no read reached.
    text.resize(std::min(got, text_file_read_limit));
    return finish_read(std::move(text), cut);
}

WriteOutcome replace_file(const std::filesystem::path& path, std::string_view content) {
    const DWORD old_attributes = GetFileAttributesW(path.c_str());
    const bool have_old = old_attributes != INVALID_FILE_ATTRIBUTES;
    // Refused before a temporary file exists, so there is nothing to clean up.
    if (have_old && (old_attributes & FILE_ATTRIBUTE_READONLY)) {
        return WriteOutcome{false, true, std::make_error_code(std::errc::permission_denied)};
    }
    std::filesystem::path temporary;
    HANDLE file = INVALID_HANDLE_VALUE;
    // Only a name that is already taken is worth another try; CREATE_NEW fails on it instead of
    // opening it. Any other error would meet the next name too, so the loop ends.
    for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
        temporary = temporary_candidate(path);
        file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
    }
    if (file == INVALID_HANDLE_VALUE) return WriteOutcome{false, false, last_error()};
    // The data must be on disk before the rename, or a power cut could leave the final name
    // pointing at incomplete content.
    bool ok = write_all(file, content) && FlushFileBuffers(file) != 0;
    std::error_code error = ok ? std::error_code{} : last_error();
    // A failing close also counts as a failed write, but an earlier error is kept as the cause.
    if (!CloseHandle(file) && ok) {
        ok = false;
        error = last_error();
    }
    if (ok && have_old) {
        // Hidden and the like stay as the user set them.
        const DWORD kept = old_attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE);
        // The result is not checked: without these attributes the content is still replaced.
        if (kept) SetFileAttributesW(temporary.c_str(), kept);
    }
    // MOVEFILE_WRITE_THROUGH makes the call return only once the move has reached the disk.
    if (ok && !MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        ok = false;
        error = last_error();
    }
    if (!ok) {
        // The cause is already stored in error, so this call cannot hide it.
        DeleteFileW(temporary.c_str());
        return WriteOutcome{false, false, error};
    }
    return WriteOutcome{true, false, {}};
}

std::optional<std::filesystem::path> set_aside_file(const std::filesystem::path& path,
                                                    std::error_code* error) {
    // `error` must point to an object; it is written only when nothing is returned.
    for (int n = 0; n < set_aside_attempts; ++n) {
        const std::filesystem::path target = bad_name(path, n);
        // Without MOVEFILE_REPLACE_EXISTING a taken name fails.
        if (MoveFileExW(path.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) return target;
        const DWORD code = GetLastError();
        // Only a taken name leads to the next number. For any other error the source itself may be
        // the problem, and the search stops.
        if (code != ERROR_ALREADY_EXISTS && code != ERROR_FILE_EXISTS) {
            *error = std::error_code(static_cast<int>(code), std::system_category());
            return std::nullopt;
        }
    }
    *error = std::make_error_code(std::errc::file_exists);
    return std::nullopt;
}

FileStamp file_stamp(const std::filesystem::path& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return {};
    FileStamp stamp;
    stamp.exists = true;
    // The size arrives in two 32-bit halves: high 1 and low 0 make 4294967296.
    stamp.size = (uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    // FILETIME counts steps of 100 ns, hence the factor. The id stays 0 here, so size and time
    // alone tell versions apart.
    stamp.modified_ns = static_cast<int64_t>(
        ((uint64_t(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime) * 100);
    return stamp;
}

std::error_code make_private_directory(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::create_directories(path, error);
    return error;
}

#else

namespace {

std::error_code errno_code() { return std::error_code(errno, std::generic_category()); }

bool write_all(int fd, std::string_view content) {
    size_t written = 0;
    while (written < content.size()) {
        const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
        if (n < 0) {
            // A signal came before any byte was written, so the same piece is tried again. A short
            // write is no error either: the loop goes on from `written`.
            if (errno == EINTR) continue;
            return false;
        }
        written += static_cast<size_t>(n);
    }
    return true;
}

// Makes the rename itself durable: the directory entry is data too.
void sync_directory(const std::filesystem::path& directory) {
    // An empty parent path means the current directory. Failures are ignored, because the rename
    // has already taken place.
    const int fd = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Takes the code as a parameter because a close between the failure and this call may change
// errno.
TextFileRead unreadable(int code) {
    return TextFileRead{ReadStatus::unreadable, {}, std::error_code(code, std::generic_category())};
}

}  // namespace

TextFileRead read_text_file(const std::filesystem::path& path) {
    // Looked at before opening: opening a device or a FIFO can block or
    // have effects of its own.
    struct stat info;
    // stat follows symlinks, so a link to a regular file is read like the file itself.
    if (::stat(path.c_str(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return {};
        // A loop of symlinks leads to no file, so it gets the status for which bad() is false.
        if (errno == ELOOP) return TextFileRead{ReadStatus::not_regular, {}, {}};
        return unreadable(errno);
    }
    if (!S_ISREG(info.st_mode)) return TextFileRead{ReadStatus::not_regular, {}, {}};
    // O_NONBLOCK: the name may have been swapped for a FIFO since.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return {};
        // Opening a socket, for one, fails with ENXIO.
        if (errno == ELOOP || errno == ENXIO) return TextFileRead{ReadStatus::not_regular, {}, {}};
        return unreadable(errno);
    }
    // The earlier stat was about the name; this one is about the file that was really opened.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return TextFileRead{ReadStatus::not_regular, {}, {}};
    }
    std::string text(text_file_read_limit + 1, '\0');
    size_t got = 0;
    int read_error = 0;
    while (got < text.size()) {
        const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Saved before the close below can change errno.
            read_error = errno;
            break;
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    if (read_error != 0) return unreadable(read_error);
    const bool cut = got > text_file_read_limit;
    text.resize(std::min(got, text_file_read_limit));
    return finish_read(std::move(text), cut);
}

WriteOutcome replace_file(const std::filesystem::path& path, std::string_view content) {
    struct stat old;
    const bool have_old = ::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    // 0222 are the write bits of owner, group and others: 0444 leaves 0 and is refused, 0644
    // leaves 0200 and goes on. The test is needed because a rename asks for write access to the
    // directory, not to the file.
    if (have_old && (old.st_mode & 0222) == 0) {
        return WriteOutcome{false, true, std::make_error_code(std::errc::permission_denied)};
    }
    std::filesystem::path temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = temporary_candidate(path);
        // O_EXCL with O_NOFOLLOW: nothing planted at that name is opened.
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    have_old ? 0600 : 0666);
        // EEXIST means the random name is taken and another is drawn; any other error ends the
        // tries.
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return WriteOutcome{false, false, errno_code()};
    // With an old file the new one starts as 0600 and gets the old bits here, before any content
    // is in it; fchmod, unlike the mode given to open, is not reduced by the umask.
    bool ok = !have_old || ::fchmod(fd, old.st_mode & 0777) == 0;
    // The chain stops at the first failure, so errno still belongs to that call when it is read on
    // the next line.
    ok = ok && write_all(fd, content) && ::fsync(fd) == 0;
    std::error_code error = ok ? std::error_code{} : errno_code();
    // close can report a write error that was delayed until then.
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno_code();
    }
    // Atomic within one file system: whoever opens the name gets the old file or the new one.
    if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) {
        ok = false;
        error = errno_code();
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        return WriteOutcome{false, false, error};
    }
    sync_directory(path.parent_path());
    return WriteOutcome{true, false, {}};
}

std::optional<std::filesystem::path> set_aside_file(const std::filesystem::path& path,
                                                    std::error_code* error) {
    for (int n = 0; n < set_aside_attempts; ++n) {
        const std::filesystem::path target = bad_name(path, n);
        // The test for a taken name and the rename are one step in the kernel.
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
            sync_directory(path.parent_path());
            return target;
        }
        if (errno == EEXIST) continue;
        if (errno != EINVAL && errno != ENOSYS) {
            *error = errno_code();
            return std::nullopt;
        }
        // A file system without RENAME_NOREPLACE: look, then rename.
        struct stat taken;
        // lstat, not stat: a dangling symlink also occupies the name, and rename would replace it.
        if (::lstat(target.c_str(), &taken) == 0) continue;
        if (std::rename(path.c_str(), target.c_str()) == 0) return target;
        *error = errno_code();
        return std::nullopt;
    }
    *error = std::make_error_code(std::errc::file_exists);
    return std::nullopt;
}

FileStamp file_stamp(const std::filesystem::path& path) {
    struct stat info;
    // Any failure, not just a missing file, gives the stamp with exists = false.
    if (::stat(path.c_str(), &info) != 0) return {};
    FileStamp stamp;
    stamp.exists = true;
    stamp.size = static_cast<uint64_t>(info.st_size);
    // Seconds and nanoseconds become one number: 2 s and 5 ns give 2000000005.
    stamp.modified_ns = static_cast<int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
    stamp.id = static_cast<uint64_t>(info.st_ino);
    return stamp;
}

std::error_code make_private_directory(const std::filesystem::path& path) {
    std::error_code error;
    // An existing directory is accepted with the permissions it has.
    if (std::filesystem::is_directory(path, error)) return {};
    const std::filesystem::path parent = path.parent_path();
    // The root is its own parent, so this comparison ends the recursion there; a relative path
    // ends it with an empty parent.
    if (!parent.empty() && parent != path) {
        // Parents come first, since mkdir makes one level only. With just "/a" present, "/a/b/c"
        // creates "/a/b" and then "/a/b/c", each with mode 0700.
        if (std::error_code parent_error = make_private_directory(parent)) return parent_error;
    }
    // Another process may have made the directory since the check above, so EEXIST is no error.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return errno_code();
    return {};
}

#endif
