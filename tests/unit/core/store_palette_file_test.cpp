/*
 * Checks the palette text file, where each line stands for the slot at its position and holds four
 * comma-separated numbers, or a dash for an empty slot. Palettes go to disk through palette_text
 * and replace_file and come back through load_palette; parse_palette_text covers the line rules
 * without a file. Comparisons go slot by slot, so a failure names the slot.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "store/palette_file.h"
#include "store_test_dir.h"

namespace {

namespace fs = std::filesystem;

const fs::path data_dir = fs::path(ZED_TEST_DATA_DIR) / "store";

PaletteSlot filled(uint8_t r, uint8_t g, uint8_t b, uint8_t a) { return PaletteSlot{true, r, g, b, a}; }

std::string empty_lines(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "-\n";
    return text;
}

// The text is built from the palette alone; what the file held before plays no part.
bool save(const Palette& palette, const fs::path& path) {
    return replace_file(path, palette_text(palette)).written;
}

void expect_slot(const Palette& palette, int k, const PaletteSlot& expected) {
    const PaletteSlot& slot = palette.slots[k];
    EXPECT_EQ(slot.filled, expected.filled) << "slot " << k;
    // An empty slot's color bytes carry no meaning. If only one of the two is filled, the check
    // above has already reported it.
    if (!expected.filled || !slot.filled) return;
    EXPECT_EQ(slot.r, expected.r) << "slot " << k;
    EXPECT_EQ(slot.g, expected.g) << "slot " << k;
    EXPECT_EQ(slot.b, expected.b) << "slot " << k;
    EXPECT_EQ(slot.a, expected.a) << "slot " << k;
}

TEST(StorePaletteFile, ThreeLineFixtureLoadsAndSavesAsHundredLines) {
    Palette palette;
    palette.slots[50] = filled(1, 1, 1, 1);  // loading starts from an empty palette
    palette = load_palette(data_dir / "palette_three_lines.txt");
    expect_slot(palette, 0, filled(255, 0, 0, 255));
    expect_slot(palette, 1, PaletteSlot{});
    expect_slot(palette, 2, filled(0, 0, 255, 255));
    for (int k = 3; k < palette_slot_count; ++k) expect_slot(palette, k, PaletteSlot{});

    StoreTestDir dir;
    const fs::path path = dir.path / "palette.txt";
    ASSERT_TRUE(save(palette, path));
    // Saving writes a line for every slot, also for those the fixture had no line for: 3 lines and
    // 97 dashes make 100.
    EXPECT_EQ(read_bytes(path), "255, 0, 0, 255\n-\n0, 0, 255, 255\n" + empty_lines(97));
}

TEST(StorePaletteFile, EachLineBelongsToItsSlot) {
    struct Case {
        std::string_view name;
        std::string text;
        int slot;  // the one slot expected filled with (1, 2, 3, 4), or -1 for none
    };
    const Case cases[] = {
        {"invalid lines do not shift the rest", "red\n1, 2\n\n-\n1, 2, 3, 4\n", 4},
        {"carriage returns", "-\r\n-\r\n1, 2, 3, 4\r\n", 2},
        {"last line without line feed", "-\n1, 2, 3, 4", 1},
        {"white space around the numbers", "  1 ,2,  3 , 4\t\n", 0},
        {"line 100 is the last slot", empty_lines(99) + "1, 2, 3, 4\n", 99},
        {"line 101 is ignored", empty_lines(100) + "1, 2, 3, 4\n", -1},
        {"empty text", "", -1},
        {"five numbers", "1, 2, 3, 4, 5\n", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        const Palette palette = parse_palette_text(c.text);
        // Checking all slots catches a color that lands in a second place too. With -1 no k
        // matches, so every slot must be empty.
        for (int k = 0; k < palette_slot_count; ++k) {
            expect_slot(palette, k, k == c.slot ? filled(1, 2, 3, 4) : PaletteSlot{});
        }
    }
}

TEST(StorePaletteFile, UnreadableFileGivesAnEmptyPalette) {
    StoreTestDir dir;
    const fs::path not_utf8 = dir.path / "not_utf8.txt";
    // The first line is a valid color, but C0 AF is not valid UTF-8 and that refuses the whole
    // file.
    write_bytes(not_utf8, "1, 2, 3, 4\n\xC0\xAF\n");
    for (const fs::path& path : {not_utf8, dir.path / "missing.txt", dir.path}) {
        Palette palette;
        palette.slots[0] = filled(9, 9, 9, 9);
        palette = load_palette(path);
        expect_slot(palette, 0, PaletteSlot{});
    }
}

TEST(StorePaletteFile, HundredFiftyLinesSaveAsHundred) {
    std::string text;
    // k stays below 256, so all 150 lines are valid colors and only the number of slots limits
    // what is kept.
    for (int k = 0; k < 150; ++k) text += std::to_string(k) + ", 0, 0, 255\n";
    StoreTestDir dir;
    const fs::path path = dir.path / "palette.txt";
    write_bytes(path, text);
    Palette palette;
    palette = load_palette(path);
    expect_slot(palette, 99, filled(99, 0, 0, 255));
    ASSERT_TRUE(save(palette, path));
    EXPECT_EQ(read_bytes(path), text.substr(0, text.find("100, 0, 0, 255\n")));
}

TEST(StorePaletteFile, SaveAndLoadRoundTrip) {
    Palette palette;
    for (int k = 0; k < palette_slot_count; k += 3) palette.slots[k] = filled(uint8_t(k), 255, 0, uint8_t(k * 2));
    palette.slots[1] = PaletteSlot{false, 5, 5, 5, 5};  // an empty slot's bytes are not saved
    StoreTestDir dir;
    const fs::path path = dir.path / "palette.txt";
    ASSERT_TRUE(save(palette, path));
    Palette loaded;
    loaded = load_palette(path);
    for (int k = 0; k < palette_slot_count; ++k) expect_slot(loaded, k, palette.slots[k]);
    EXPECT_EQ(palette_text(loaded), read_bytes(path));
}

}  // namespace
