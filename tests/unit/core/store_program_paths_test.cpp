/*
 * Checks how the program finds its own folder and chooses where to keep its files.
 * choose_state_folder asks its questions about the environment, existing files and write access
 * through the callbacks in FolderFacts, so the cases answer from a table without touching the
 * disk. The result is either the executable's folder, marked portable, or a zedudoz folder under
 * the user's configuration.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "store/program_paths.h"

namespace {

namespace fs = std::filesystem;

TEST(StoreProgramPaths, ProgramDirHoldsTheRunningExecutable) {
    const fs::path dir = program_dir();
    EXPECT_TRUE(dir.is_absolute()) << dir;
    // Holds only while the test program itself is built under the name core_tests.
    EXPECT_TRUE(fs::is_regular_file(dir / "core_tests")) << dir;
}

TEST(StoreProgramPaths, PortableCopyOrPerUserFolder) {
    const fs::path exe_dir = "/opt/zedudoz";
    struct Case {
        const char* name;
        std::map<std::string, std::string> env;
        std::set<std::string> existing;  // files beside the executable
        bool writable;
        std::optional<fs::path> user_home;
        StateFolder expected;
    };
    const std::map<std::string, std::string> home = {{"HOME", "/home/ann"}};
    // A portable copy needs both a writable folder and a known file in it; either alone leads to
    // the per-user folder. An absolute XDG_CONFIG_HOME goes before HOME, then comes the home from
    // the user database, and last the executable's folder.
    const Case cases[] = {
        {"installed: the per-user folder", home, {}, false, {}, {"/home/ann/.config/zedudoz", false}},
        {"writable but holding nothing", home, {}, true, {}, {"/home/ann/.config/zedudoz", false}},
        {"portable copy with state.txt", home, {"state.txt"}, true, {}, {exe_dir, true}},
        {"portable copy with palette.txt", home, {"palette.txt"}, true, {}, {exe_dir, true}},
        {"files in a read-only folder", home, {"state.txt"}, false, {}, {"/home/ann/.config/zedudoz", false}},
        {"XDG_CONFIG_HOME", {{"HOME", "/home/ann"}, {"XDG_CONFIG_HOME", "/cfg"}}, {}, false, {}, {"/cfg/zedudoz", false}},
        {"relative XDG_CONFIG_HOME is ignored", {{"HOME", "/home/ann"}, {"XDG_CONFIG_HOME", "cfg"}}, {}, false, {},
         {"/home/ann/.config/zedudoz", false}},
        {"no HOME: the user database", {}, {}, false, fs::path("/var/lib/ann"), {"/var/lib/ann/.config/zedudoz", false}},
        {"no home at all: beside the executable", {}, {}, false, {}, {exe_dir, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The callbacks refer to c, so facts must not outlive this pass of the loop.
        FolderFacts facts;
        facts.env = [&](const char* name) -> std::optional<fs::path> {
            const auto it = c.env.find(name);
            if (it == c.env.end() || it->second.empty()) return std::nullopt;
            return fs::path(it->second);
        };
        facts.exists = [&](const fs::path& path) {
            // A question about a file in another folder gets false.
            return path.parent_path() == exe_dir && c.existing.count(path.filename().string()) != 0;
        };
        facts.writable_dir = [&](const fs::path& path) { return path == exe_dir && c.writable; };
        facts.home = c.user_home;
        const StateFolder folder = choose_state_folder(exe_dir, facts);
        EXPECT_EQ(folder.dir, c.expected.dir);
        EXPECT_EQ(folder.portable, c.expected.portable);
    }
}

}  // namespace
