/*
 * Replaces a file on disk and words the ways that can fail as sentences for the user. save_file
 * reads the target and passes the result to save_file_over, which makes the folder, moves an
 * unusable file aside, replaces the content and clears up temporary files, in that order. A
 * failure in either of the first two steps returns before the replacement is tried.
 */
#include "store/file_save.h"

#include <cerrno>

#include "store/program_paths.h"

namespace {

constexpr std::string_view not_saved = "Colors are not being saved: ";

bool is_permission_error(const std::error_code& error) {
    return error == std::errc::permission_denied || error == std::errc::operation_not_permitted ||
           error == std::errc::read_only_file_system;
}

}  // namespace

std::string write_problem_text(const std::filesystem::path& path, const WriteOutcome& outcome) {
    const std::string name = path_text(path.filename());
    // Tested before the error code, so that a read-only file is named itself; a permission error
    // in the same outcome would put the blame on its folder.
    if (outcome.read_only_file) return std::string(not_saved) + name + " is read-only";
    if (is_permission_error(outcome.error)) {
        return std::string(not_saved) + display_folder(path.parent_path()) + " is not writable";
    }
    return std::string(not_saved) + outcome.error.message() + " (" + display_folder(path.parent_path()) + ")";
}

std::string set_aside_text(const std::filesystem::path& path, const std::filesystem::path& kept_as) {
    return path_text(path.filename()) + " could not be read and was kept as " + path_text(kept_as.filename());
}

std::string unreadable_text(const std::filesystem::path& path, const TextFileRead& read) {
    const std::string why = read.status == ReadStatus::not_utf8 ? "it is not UTF-8 text" : read.error.message();
    return path_text(path.filename()) + " cannot be read (" + why + "); it is set aside at the next save";
}

std::string lock_busy_text() {
    return std::string(not_saved) + "another running copy holds the palette lock";
}

FileSave save_file_over(const std::filesystem::path& path, const TextFileRead& current,
                        std::string_view content) {
    FileSave save;
    if (const std::error_code error = make_private_directory(path.parent_path())) {
        save.problem = write_problem_text(path, WriteOutcome{false, false, error});
        return save;
    }
    // The old file has to be moved before replace_file runs, or its unread content would be lost.
    // If it cannot be moved, nothing is written.
    if (current.bad()) {
        std::error_code error;
        save.set_aside = set_aside_file(path, &error);
        if (!save.set_aside) {
            save.problem = write_problem_text(path, WriteOutcome{false, false, error});
            return save;
        }
    }
    const WriteOutcome outcome = replace_file(path, content);
    save.written = outcome.written;
    // set_aside stays filled when this write fails, so one result can carry both a problem and the
    // place the old file went.
    if (!outcome.written) save.problem = write_problem_text(path, outcome);
    remove_leftover_temporary_files(path);
    return save;
}

FileSave save_file(const std::filesystem::path& path, std::string_view content) {
    return save_file_over(path, read_text_file(path), content);
}
