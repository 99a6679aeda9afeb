// Two windows sharing one palette file, played by two PaletteSyncs in one
// process (a lock file locked through two descriptors excludes itself).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "store/folder_lock.h"
#include "store/palette_file.h"
#include "store/palette_sync.h"
#include "store_test_dir.h"

namespace {

namespace fs = std::filesystem;

// Plays one running copy: shown is the palette its user sees, sync the state kept beside it. start
// has to come first. store and clear change shown before they report the slot, because
// palette_slot_changed is handed the palette with the change already in it. The times are made up
// by the tests, so none of them has to wait for the sync steps.
struct Window {
    PaletteSync sync;
    Palette shown;
    // The last argument turns writing on.
    void start(const fs::path& folder) { start_palette_sync(sync, shown, folder, true); }
    void store(int slot, uint8_t r, double now) {
        shown.slots[slot] = PaletteSlot{true, r, 0, 0, 255};
        palette_slot_changed(sync, shown, slot, now);
    }
    void clear(int slot, double now) {
        shown.slots[slot].filled = false;
        palette_slot_changed(sync, shown, slot, now);
    }
};

// This is exactly the text a save produces, so it serves both as a starting file and as the
// expected result.
std::string hundred_lines_with(int slot, const std::string& line) {
    std::string text;
    for (int k = 0; k < palette_slot_count; ++k) text += k == slot ? line + "\n" : "-\n";
    return text;
}

TEST(StorePaletteSync, WindowsChangeOnlyTheirOwnSlotsAndSeeEachOther) {
    StoreTestDir dir;
    write_bytes(dir.path / "palette.txt", hundred_lines_with(3, "9, 9, 9, 255"));
    Window a, b;
    a.start(dir.path);
    b.start(dir.path);
    a.store(1, 10, 0);
    b.store(2, 20, 0);  // b has not seen a's slot yet: it must not erase it
    a.clear(3, 0);
    // Each write puts only the window's own slots over what the file holds at that moment. That is
    // why b's slot 2 is still there after a's second write, and a's slot 1 after b's.
    const Palette file = load_palette(dir.path / "palette.txt");
    EXPECT_EQ(file.slots[1].r, 10);
    EXPECT_EQ(file.slots[2].r, 20);
    EXPECT_TRUE(file.slots[1].filled && file.slots[2].filled);
    EXPECT_FALSE(file.slots[3].filled);
    // a learnt b's slot when it wrote; b learns a's clear at its next look.
    EXPECT_TRUE(a.shown.slots[2].filled);
    EXPECT_TRUE(b.shown.slots[3].filled);
    palette_sync_step(b.sync, b.shown, 1);
    EXPECT_FALSE(b.shown.slots[3].filled);
    EXPECT_EQ(palette_text(a.shown), palette_text(b.shown));
    EXPECT_EQ(palette_text(a.shown), palette_text(file));
}

TEST(StorePaletteSync, FileIsLookedAtOnlyAFewTimesASecond) {
    StoreTestDir dir;
    Window a;
    a.start(dir.path);
    // This look starts the interval. Half an interval later the new file goes unnoticed, a full
    // one later it is read.
    palette_sync_step(a.sync, a.shown, 10.0);
    write_bytes(dir.path / "palette.txt", hundred_lines_with(0, "1, 2, 3, 4"));
    palette_sync_step(a.sync, a.shown, 10.0 + palette_check_interval / 2);
    EXPECT_FALSE(a.shown.slots[0].filled);
    palette_sync_step(a.sync, a.shown, 10.0 + palette_check_interval);
    EXPECT_TRUE(a.shown.slots[0].filled);
}

TEST(StorePaletteSync, HeldLockDelaysTheChangeWithoutLosingIt) {
    StoreTestDir dir;
    Window a;
    a.start(dir.path);
    bool busy = false;
    std::error_code error;
    // A wait of 0 means the lock is tried without waiting. The optional owns the lock and keeps it
    // until the reset further down.
    std::optional<FolderLock> other = FolderLock::take(dir.path, 0, &busy, &error);
    ASSERT_TRUE(other.has_value());
    // The color shows in the window at once, but the file has to wait: the change stays pending in
    // sync until a later step gets the lock.
    a.store(5, 50, 0);
    EXPECT_FALSE(fs::exists(dir.path / "palette.txt"));
    EXPECT_TRUE(a.shown.slots[5].filled);
    palette_sync_step(a.sync, a.shown, 1.0);
    EXPECT_TRUE(a.sync.problem.empty()) << "a short wait is no failure";
    // The wait counts from the store at time 0, so this step is just past the patience and the
    // first to report a problem.
    palette_sync_step(a.sync, a.shown, palette_lock_patience + 0.01);
    EXPECT_EQ(a.sync.problem, "Colors are not being saved: another running copy holds the palette lock");
    // With the lock free, the next step alone writes the pending change and clears the message; no
    // further store is needed.
    other.reset();
    palette_sync_step(a.sync, a.shown, palette_lock_patience + 1);
    EXPECT_TRUE(a.sync.problem.empty());
    EXPECT_EQ(load_palette(dir.path / "palette.txt").slots[5].r, 50);
}

TEST(StorePaletteSync, LockWaitGivesUpAfterItsTime) {
    StoreTestDir dir;
    bool busy = false;
    std::error_code error;
    std::optional<FolderLock> held = FolderLock::take(dir.path, 0, &busy, &error);
    ASSERT_TRUE(held.has_value());
    EXPECT_FALSE(FolderLock::take(dir.path, 0.1, &busy, &error).has_value());
    EXPECT_TRUE(busy);
    held.reset();
    // The lock taken here is a temporary, released at the end of the statement.
    EXPECT_TRUE(FolderLock::take(dir.path, 0.1, &busy, &error).has_value());
}

TEST(StorePaletteSync, UnreadablePaletteIsSetAsideBeforeTheFirstStore) {
    StoreTestDir dir;
    std::string full;
    for (int k = 0; k < palette_slot_count; ++k) full += std::to_string(k) + ", 1, 2, 255\n";
    // All 100 lines before the bad byte are valid colors, so the file holds real data that a plain
    // overwrite would destroy.
    const std::string bad = full + "\xC3\n";  // one invalid byte
    write_bytes(dir.path / "palette.txt", bad);
    Window a;
    a.start(dir.path);
    EXPECT_FALSE(a.shown.slots[0].filled);
    EXPECT_EQ(a.sync.notice, "palette.txt cannot be read (it is not UTF-8 text); it is set aside at the next save");
    // The first store keeps the old bytes unchanged under the .bad name. The new file has slot 7
    // alone, because nothing was loaded from the unreadable one.
    a.store(7, 70, 0);
    EXPECT_EQ(read_bytes(dir.path / "palette.txt.bad"), bad);
    EXPECT_EQ(read_bytes(dir.path / "palette.txt"), hundred_lines_with(7, "70, 0, 0, 255"));
    EXPECT_EQ(a.sync.notice, "palette.txt could not be read and was kept as palette.txt.bad");
}

TEST(StorePaletteSync, FailedWriteKeepsTheChangeForTheNextOne) {
    StoreTestDir dir;
    const fs::path path = dir.path / "palette.txt";
    write_bytes(path, hundred_lines_with(0, "1, 1, 1, 255"));
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    Window a;
    a.start(dir.path);
    a.store(1, 11, 0);
    EXPECT_EQ(a.sync.problem, "Colors are not being saved: palette.txt is read-only");
    EXPECT_EQ(read_bytes(path), hundred_lines_with(0, "1, 1, 1, 255"));
    // Adding the bit keeps the read permissions; setting owner_write alone would leave a file that
    // cannot be read back.
    fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);
    // The refused change to slot 1 was kept, so this store writes slots 1 and 2 together, while
    // slot 0 comes from the file.
    a.store(2, 22, 1);
    EXPECT_TRUE(a.sync.problem.empty());
    const Palette file = load_palette(path);
    EXPECT_EQ(file.slots[0].r, 1);
    EXPECT_EQ(file.slots[1].r, 11);
    EXPECT_EQ(file.slots[2].r, 22);
}

TEST(StorePaletteSync, NothingIsWrittenWhenWritesAreOff) {
    StoreTestDir dir;
    // The folder does not exist beforehand, so finding it absent at the end shows that neither the
    // start, the change nor the later step created it.
    const fs::path folder = dir.path / "per-user";
    PaletteSync sync;
    Palette shown;
    start_palette_sync(sync, shown, folder, false);
    shown.slots[0] = PaletteSlot{true, 1, 2, 3, 4};
    palette_slot_changed(sync, shown, 0, 0);
    palette_sync_step(sync, shown, 5);
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_TRUE(shown.slots[0].filled);
}

}  // namespace
