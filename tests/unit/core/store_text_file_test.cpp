/*
 * Exercises reading, replacing and setting aside small text files against a real file system. Each
 * test builds its own directory, calls the store functions on paths inside it, then checks both
 * the returned outcome and the bytes, modes and names left on disk. Cases that depend on a
 * permission being refused run in a forked child that gives up root first. The child can report
 * only through its exit status, so those bodies return 0 for success and the parent does the
 * expecting.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "store/file_save.h"
#include "store/text_file.h"
#include "store_test_dir.h"

namespace {

namespace fs = std::filesystem;

mode_t mode_of(const fs::path& path) {
    // The mask drops the file type bits, so the result compares directly with an octal mode. A
    // failed stat gives 0, and links are followed.
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Runs `body` in a child process as an unprivileged user (root reads
// everything, whatever the mode says); the child's exit status is its result.
int as_unprivileged(const std::function<int()>& body) {
    // The child works on a copy of the parent's memory, so a failed expectation in there would
    // never reach the parent's test result.
    const pid_t child = fork();
    if (child == 0) {
        // The group has to change first, because after setuid the process no longer has the right
        // to change it. 100 here and 101 below stay apart from the 0 and 1 that the bodies return.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(100);
        // Returning instead would let the child run the rest of the test, including the destructor
        // that deletes the directory the parent still uses.
        _exit(body());
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 101;
}

TEST(StoreTextFile, ReadsRegularFilesOnlyAndNeverBlocks) {
    StoreTestDir dir;
    const fs::path text = dir.path / "text.txt";
    // The length is given because the text holds a NUL byte that would otherwise end it: 3
    // letters, 2 bytes for the accented one, CR, LF, NUL and x make 9.
    write_bytes(text, std::string("caf\xC3\xA9\r\n\0x", 9));
    // In UTF-8 the byte E9 starts a three-byte sequence, and a line feed cannot continue one.
    write_bytes(dir.path / "latin1.txt", "caf\xE9\n");
    write_bytes(dir.path / "empty.txt", "");
    // Nobody opens this pipe for writing, so an ordinary blocking open for reading would hang the
    // test here.
    ASSERT_EQ(mkfifo((dir.path / "fifo").c_str(), 0644), 0);
    fs::create_symlink(dir.path / "fifo", dir.path / "link-to-fifo");
    // Reading this one would never reach an end, so it has to be refused by its type and not by
    // its content.
    fs::create_symlink("/dev/zero", dir.path / "link-to-zero");
    fs::create_symlink(text, dir.path / "link-to-text");
    fs::create_symlink(dir.path / "nowhere", dir.path / "dangling");
    // The link names itself, so resolving it fails with too many levels. It is expected as
    // not_regular, while a link to nothing counts as missing.
    fs::create_symlink("loop", dir.path / "loop");
    struct Case {
        const char* name;
        ReadStatus status;
    };
    const Case cases[] = {
        {"text.txt", ReadStatus::ok},           {"link-to-text", ReadStatus::ok},
        {"empty.txt", ReadStatus::ok},          {"latin1.txt", ReadStatus::not_utf8},
        {"missing.txt", ReadStatus::missing},   {"dangling", ReadStatus::missing},
        {"fifo", ReadStatus::not_regular},      {"link-to-fifo", ReadStatus::not_regular},
        {"link-to-zero", ReadStatus::not_regular}, {"loop", ReadStatus::not_regular},
        {".", ReadStatus::not_regular},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TextFileRead read = read_text_file(dir.path / c.name);
        EXPECT_EQ(read.status, c.status);
        if (read.ok()) {
            EXPECT_EQ(read.text, read_bytes(dir.path / c.name));
        }
    }
    EXPECT_EQ(read_text_file(text).text, std::string("caf\xC3\xA9\r\n\0x", 9));
}

TEST(StoreTextFile, FileWithoutReadPermissionIsUnreadableNotMissing) {
    StoreTestDir dir;
    // mkdtemp creates the directory with mode 0700. Without this the unprivileged child could not
    // even enter it, and the read would fail because of the directory and not the file.
    fs::permissions(dir.path, fs::perms::all);
    const fs::path path = dir.path / "palette.txt";
    write_bytes(path, "1, 2, 3, 4\n");
    fs::permissions(path, fs::perms::none);
    const int status = as_unprivileged([&] {
        const TextFileRead read = read_text_file(path);
        return read.status == ReadStatus::unreadable && read.bad() && !read.error.message().empty() ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
}

TEST(StoreTextFile, ReadStopsAtTheLimitWithoutCuttingACharacter) {
    StoreTestDir dir;
    const fs::path path = dir.path / "huge.txt";
    // A two-byte character straddles the limit; then lots more.
    std::string text(text_file_read_limit - 1, 'a');
    // The first byte of this character is the last one within the limit and the second falls just
    // outside. The reader has to drop both, which leaves one byte less than the limit.
    text += "\xC3\xA9";
    text += std::string(200'000, 'b');
    write_bytes(path, text);
    const TextFileRead read = read_text_file(path);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.text, std::string(text_file_read_limit - 1, 'a'));

    text = std::string(text_file_read_limit, 'c') + "\xFF";  // what lies past the limit is never looked at
    write_bytes(path, text);
    EXPECT_EQ(read_text_file(path).text.size(), text_file_read_limit);
}

TEST(StoreTextFile, ReplaceCreatesAndReplacesWholeContent) {
    StoreTestDir dir;
    const fs::path path = dir.path / "palette.txt";
    ASSERT_TRUE(replace_file(path, "a much longer first content\n").written);
    EXPECT_EQ(read_bytes(path), "a much longer first content\n");
    const FileStamp first = file_stamp(path);
    // The second content is shorter on purpose: writing over the old bytes without truncating
    // would leave a tail of the first.
    ASSERT_TRUE(replace_file(path, "short\n").written);
    EXPECT_EQ(read_bytes(path), "short\n");
    EXPECT_NE(file_stamp(path), first);
    // A single entry means that no temporary file stayed behind after either replacement.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
}

TEST(StoreTextFile, SymlinkAtTheOldTemporaryNameIsNeverWrittenThrough) {
    StoreTestDir dir;
    const fs::path victim = dir.path / "victim";
    write_bytes(victim, "precious\n");
    // If the new content were written through either link, it would land in the victim file.
    for (const char* planted : {"palette.txt.tmp", "palette.txt.tmp.1"}) {
        fs::create_symlink(victim, dir.path / planted);
    }
    ASSERT_TRUE(replace_file(dir.path / "palette.txt", "new\n").written);
    EXPECT_EQ(read_bytes(victim), "precious\n");
    EXPECT_EQ(read_bytes(dir.path / "palette.txt"), "new\n");
    // The link must also survive as a link, neither renamed into place nor cleaned up.
    EXPECT_TRUE(fs::is_symlink(dir.path / "palette.txt.tmp"));
}

TEST(StoreTextFile, ReplaceKeepsTheModeAndLeavesReadOnlyFilesAlone) {
    StoreTestDir dir;
    const fs::path path = dir.path / "state.txt";
    write_bytes(path, "old\n");
    // 0640 differs from the 0600 that mkstemp gives and from the common default of 0644, so a new
    // file swapped in without the old mode would be noticed.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(replace_file(path, "new\n").written);
    EXPECT_EQ(mode_of(path), 0640u);

    // Renaming over a file needs write permission on the directory, not on the file, so the rename
    // itself would not protect a read-only file. The mode has to be checked beforehand.
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    const WriteOutcome outcome = replace_file(path, "newer\n");
    EXPECT_FALSE(outcome.written);
    EXPECT_TRUE(outcome.read_only_file);
    EXPECT_EQ(read_bytes(path), "new\n");
    EXPECT_EQ(mode_of(path), 0444u);
    EXPECT_EQ(write_problem_text(path, outcome), "Colors are not being saved: state.txt is read-only");
}

TEST(StoreTextFile, FailedWriteKeepsTheOldFileAndSaysWhy) {
    StoreTestDir dir;
    // Opened up so that the unprivileged child below can reach the file; the later chmod to 0555
    // takes away only the right to add or rename entries.
    fs::permissions(dir.path, fs::perms::all);
    const fs::path path = dir.path / "palette.txt";
    write_bytes(path, "old\n");
    // The file's directory is a plain file.
    const WriteOutcome outcome = replace_file(path / "state.txt", "new\n");
    EXPECT_FALSE(outcome.written);
    EXPECT_EQ(outcome.error, std::errc::not_a_directory);
    EXPECT_EQ(read_bytes(path), "old\n");

    ::chmod(dir.path.c_str(), 0555);
    // Here the message names the directory, since that is what refuses the write, whereas a
    // read-only file is named itself.
    const int status = as_unprivileged([&] {
        const WriteOutcome denied = replace_file(path, "new\n");
        const std::string text = write_problem_text(path, denied);
        return !denied.written && text == "Colors are not being saved: " + dir.path.string() + " is not writable" ? 0
                                                                                                                  : 1;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read_bytes(path), "old\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
}

TEST(StoreTextFile, OnlyOldLeftoversOfOurOwnNamePatternAreRemoved) {
    StoreTestDir dir;
    const fs::path path = dir.path / "palette.txt";
    const auto old_time = fs::file_time_type::clock::now() - std::chrono::minutes(5);
    // Only the first name qualifies. The others each miss a condition: too recent, no random part,
    // a character that is not allowed in it, another file's name, and a link in place of a regular
    // file.
    const char* names[] = {"palette.txt.Ab12Cd.tmp", "palette.txt.fresh1.tmp", "palette.txt.tmp",
                           "palette.txt.Ab12C!.tmp", "state.txt.Ab12Cd.tmp", "palette.txt.link00.tmp"};
    for (const char* name : names) {
        // Both write_bytes and last_write_time follow links and would act on /dev/null itself, so
        // the link is created and then left alone.
        if (std::string(name).find("link") != std::string::npos) {
            fs::create_symlink("/dev/null", dir.path / name);
            continue;
        }
        write_bytes(dir.path / name, "x");
        if (std::string(name).find("fresh") == std::string::npos) fs::last_write_time(dir.path / name, old_time);
    }
    EXPECT_TRUE(is_temporary_name_for(path, "palette.txt.Ab12Cd.tmp"));
    EXPECT_FALSE(is_temporary_name_for(path, "palette.txt.tmp"));
    remove_leftover_temporary_files(path);
    EXPECT_FALSE(fs::exists(dir.path / "palette.txt.Ab12Cd.tmp"));
    for (const char* kept : {"palette.txt.fresh1.tmp", "palette.txt.tmp", "palette.txt.Ab12C!.tmp",
                             "state.txt.Ab12Cd.tmp"}) {
        EXPECT_TRUE(fs::exists(dir.path / kept)) << kept;
    }
    EXPECT_TRUE(fs::is_symlink(dir.path / "palette.txt.link00.tmp"));
}

TEST(StoreTextFile, UnusableFileIsSetAsideUnderAFreeName) {
    StoreTestDir dir;
    const fs::path path = dir.path / "palette.txt";
    // With .bad and .bad.1 both taken, the first free name is .bad.2, and the two earlier files
    // must keep their content.
    write_bytes(dir.path / "palette.txt.bad", "first\n");
    write_bytes(dir.path / "palette.txt.bad.1", "second\n");
    // The FF byte can't occur in UTF-8, which makes the whole file unreadable as text although its
    // first line is fine.
    write_bytes(path, "1, 2, 3, 4\n\xFF\n");
    const FileSave save = save_file(path, "-\n");
    ASSERT_TRUE(save.written) << save.problem;
    ASSERT_EQ(save.set_aside, dir.path / "palette.txt.bad.2");
    EXPECT_EQ(read_bytes(dir.path / "palette.txt.bad.2"), "1, 2, 3, 4\n\xFF\n");
    EXPECT_EQ(read_bytes(dir.path / "palette.txt.bad"), "first\n");
    EXPECT_EQ(read_bytes(dir.path / "palette.txt.bad.1"), "second\n");
    EXPECT_EQ(read_bytes(path), "-\n");
    EXPECT_EQ(set_aside_text(path, *save.set_aside), "palette.txt could not be read and was kept as palette.txt.bad.2");

    // A readable file, valid or not, is simply replaced.
    write_bytes(path, "not a palette\n");
    EXPECT_EQ(save_file(path, "-\n").set_aside, std::nullopt);
}

TEST(StoreTextFile, SaveMakesAPrivateFolderOnFirstUse) {
    StoreTestDir dir;
    // Neither of the two levels exists yet, so saving has to create the parent as well.
    const fs::path folder = dir.path / "config" / "zedudoz";
    ASSERT_TRUE(save_file(folder / "state.txt", "x\n").written);
    EXPECT_EQ(mode_of(folder), 0700u);
    EXPECT_EQ(read_bytes(folder / "state.txt"), "x\n");
}

}  // namespace
