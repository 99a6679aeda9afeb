#include <gtest/gtest.h>

#include <filesystem>

#include "store/program_paths.h"

namespace {

namespace fs = std::filesystem;

TEST(StoreProgramPaths, FilesLieBesideTheRunningExecutable) {
    const fs::path dir = program_dir();
    EXPECT_TRUE(dir.is_absolute()) << dir;
    EXPECT_TRUE(fs::is_regular_file(dir / "core_tests")) << dir;
    EXPECT_EQ(state_file_path(), dir / "state.txt");
    EXPECT_EQ(palette_file_path(), dir / "palette.txt");
}

}  // namespace
