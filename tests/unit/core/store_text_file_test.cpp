#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "store/text_file.h"
#include "store_test_dir.h"

namespace {

namespace fs = std::filesystem;

TEST(StoreTextFile, ReadsValidUtf8Only) {
    StoreTestDir dir;
    const fs::path path = dir.path / "a.txt";
    write_bytes(path, std::string("caf\xC3\xA9\r\n\0x", 9));
    EXPECT_EQ(read_text_file(path), std::string("caf\xC3\xA9\r\n\0x", 9));
    write_bytes(path, "caf\xE9\n");
    EXPECT_EQ(read_text_file(path), std::nullopt);
    write_bytes(path, "");
    EXPECT_EQ(read_text_file(path), "");
    EXPECT_EQ(read_text_file(dir.path / "missing.txt"), std::nullopt);
    EXPECT_EQ(read_text_file(dir.path), std::nullopt);
}

TEST(StoreTextFile, ReplaceCreatesAndReplacesWholeContent) {
    StoreTestDir dir;
    const fs::path path = dir.path / "palette.txt";
    ASSERT_TRUE(replace_file(path, "a much longer first content\n"));
    EXPECT_EQ(read_bytes(path), "a much longer first content\n");
    ASSERT_TRUE(replace_file(path, "short\n"));
    EXPECT_EQ(read_bytes(path), "short\n");
    EXPECT_FALSE(fs::exists(temporary_path_for(path)));
}

TEST(StoreTextFile, LeftoverTemporaryFileIsOverwritten) {
    StoreTestDir dir;
    const fs::path path = dir.path / "state.txt";
    EXPECT_EQ(temporary_path_for(path), dir.path / "state.txt.tmp");
    write_bytes(path, "old\n");
    write_bytes(temporary_path_for(path), "half a write from a killed process, longer than the new one");
    ASSERT_TRUE(replace_file(path, "new\n"));
    EXPECT_EQ(read_bytes(path), "new\n");
    EXPECT_FALSE(fs::exists(temporary_path_for(path)));
}

TEST(StoreTextFile, FailedWriteKeepsTheOldFile) {
    StoreTestDir dir;
    const fs::path path = dir.path / "palette.txt";
    write_bytes(path, "old\n");
    // The temporary name is taken by a directory: nothing can be written.
    fs::create_directory(temporary_path_for(path));
    EXPECT_FALSE(replace_file(path, "new\n"));
    EXPECT_EQ(read_bytes(path), "old\n");
    // The file's directory is a plain file.
    EXPECT_FALSE(replace_file(path / "state.txt", "new\n"));
    EXPECT_EQ(read_bytes(path), "old\n");
}

TEST(StoreTextFile, ReadOnlyDirectoryWritesNothing) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only directories";
    StoreTestDir dir;
    const fs::path path = dir.path / "palette.txt";
    write_bytes(path, "old\n");
    fs::permissions(dir.path, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(replace_file(path, "new\n"));
    EXPECT_EQ(read_bytes(path), "old\n");
    EXPECT_FALSE(replace_file(dir.path / "other.txt", "new\n"));
    EXPECT_FALSE(fs::exists(dir.path / "other.txt"));
}

}  // namespace
