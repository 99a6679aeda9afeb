/*
 * Checks the text file that keeps the program's state: a format name, a color and two flags, one
 * per line. parse_state_text turns text into a StateRecord or nothing and state_text writes one
 * out; load_state and save_state do the same with a file. state_needs_write compares the current
 * record with the last saved one and decides whether a save is due.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "color/color_format.h"
#include "store/state_file.h"
#include "store/text_file.h"
#include "store_test_dir.h"

namespace {

namespace fs = std::filesystem;

const fs::path data_dir = fs::path(ZED_TEST_DATA_DIR) / "store";

// The flags come last here but first in StateRecord. The fields filled here are all single bytes,
// so a mixed-up order would compile without complaint.
StateRecord record(ColorFormat format, uint8_t r, uint8_t g, uint8_t b, uint8_t a, uint8_t on_top,
                   uint8_t dim) {
    return StateRecord{on_top, dim, static_cast<uint8_t>(format), r, g, b, a};
}

TEST(StoreStateFile, LoadsFixtureFiles) {
    const StateRecord hsl = record(ColorFormat::HSL, 255, 128, 0, 255, 1, 0);
    EXPECT_EQ(load_state(data_dir / "state_hsl.txt"), hsl);
    EXPECT_EQ(load_state(data_dir / "state_hsl_crlf.txt"), hsl);
    // Valid lines do not rescue a file that is not UTF-8.
    EXPECT_EQ(load_state(data_dir / "state_lab_not_utf8.txt"), std::nullopt);
    EXPECT_EQ(load_state(data_dir / "missing.txt"), std::nullopt);
    EXPECT_EQ(load_state(data_dir), std::nullopt);  // a directory
}

TEST(StoreStateFile, ParseStateText) {
    struct Case {
        std::string_view text;
        std::optional<StateRecord> loaded;
    };
    // The name and the color must both be valid or nothing is loaded, while missing flag lines
    // count as off. Three numbers give alpha 255. Names are case-sensitive, and white space around
    // names, numbers and flags is dropped. A blank line still holds its place: as the third line
    // it leaves on_top off and the fourth line still sets dim.
    const Case cases[] = {
        {"RGBA\n1, 2, 3, 4\n0\n0\n", record(ColorFormat::RGBA, 1, 2, 3, 4, 0, 0)},
        {"MUNSELL\n1, 2, 3\n1\n1", record(ColorFormat::MUNSELL, 1, 2, 3, 255, 1, 1)},
        {"  XYY \t\n 9 , 8 , 7 \n 1 \n\t1\t\n", record(ColorFormat::XYY, 9, 8, 7, 255, 1, 1)},
        {"HEX\n1, 2, 3, 4\n", record(ColorFormat::HEX, 1, 2, 3, 4, 0, 0)},
        {"HEX\n1, 2, 3, 4", record(ColorFormat::HEX, 1, 2, 3, 4, 0, 0)},
        // Only "1" turns a flag on.
        {"HSL\n1, 2, 3\ntrue\nyes\n", record(ColorFormat::HSL, 1, 2, 3, 255, 0, 0)},
        {"HSL\n1, 2, 3\n01\n2\n", record(ColorFormat::HSL, 1, 2, 3, 255, 0, 0)},
        {"HSL\n1, 2, 3\n\n1\n", record(ColorFormat::HSL, 1, 2, 3, 255, 0, 1)},
        // Lines after the fourth are ignored.
        {"GRAY\n1, 2, 3\n1\n1\nHSL\ngarbage\n", record(ColorFormat::GRAY, 1, 2, 3, 255, 1, 1)},
        {"", std::nullopt},
        {"\n", std::nullopt},
        {"hsl\n255, 128, 0\n1\n0\n", std::nullopt},
        {"HSV\n255, 128, 0\n", std::nullopt},
        {"HSL\n", std::nullopt},
        {"HSL", std::nullopt},
        {"HSL\n\n1\n1\n", std::nullopt},
        {"HSL\n255, 128\n1\n1\n", std::nullopt},
        {"HSL\n256, 0, 0\n1\n1\n", std::nullopt},
        {"HSL\n255, 128, 0,\n1\n1\n", std::nullopt},
        {"\nHSL\n255, 128, 0\n", std::nullopt},
        {"\xEF\xBB\xBFHSL\n255, 128, 0\n", std::nullopt},  // a byte-order mark is part of the name
    };
    for (const Case& c : cases) {
        // Printing the text through PrintToString shows line feeds and odd bytes as escapes.
        EXPECT_EQ(parse_state_text(c.text), c.loaded) << testing::PrintToString(std::string(c.text));
    }
}

TEST(StoreStateFile, StateTextIsTheFourLineTemplate) {
    // Alpha is written even at 255, although reading accepts a color without it.
    EXPECT_EQ(state_text(record(ColorFormat::HSL, 255, 128, 0, 255, 1, 0)), "HSL\n255, 128, 0, 255\n1\n0\n");
    EXPECT_EQ(state_text(record(ColorFormat::YPBPR, 0, 0, 0, 0, 0, 1)), "YPBPR\n0, 0, 0, 0\n0\n1\n");
}

TEST(StoreStateFile, EveryFormatSurvivesSaveAndLoad) {
    StoreTestDir dir;
    const fs::path path = dir.path / "state.txt";
    for (int f = 0; f < color_format_count; ++f) {
        // Red and alpha change with f, so a load that gave back the previous round's record would
        // fail.
        const StateRecord saved = record(static_cast<ColorFormat>(f), uint8_t(f * 17), 7, 250, uint8_t(255 - f),
                                         uint8_t(f % 2), uint8_t(f % 3 == 0));
        ASSERT_TRUE(save_state(path, saved).written);
        EXPECT_EQ(load_state(path), saved);
    }
    // Every round saved to the same path, so a single entry shows that no temporary file stayed
    // behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
}

TEST(StoreStateFile, NeedsWriteOnlyWhenChangedAndIdle) {
    const StateRecord saved = record(ColorFormat::RGBA, 0, 0, 0, 0, 0, 0);
    struct Case {
        StateRecord current;
        bool picking, left_held, write;
    };
    // Rows two to five differ from saved in one field each, alpha, format, on_top or dim, and each
    // difference alone makes a write due. The last three differ in red, but picking or a held left
    // button puts the write off.
    const Case cases[] = {
        {saved, false, false, false},
        {record(ColorFormat::RGBA, 0, 0, 0, 1, 0, 0), false, false, true},
        {record(ColorFormat::HEX, 0, 0, 0, 0, 0, 0), false, false, true},
        {record(ColorFormat::RGBA, 0, 0, 0, 0, 1, 0), false, false, true},
        {record(ColorFormat::RGBA, 0, 0, 0, 0, 0, 1), false, false, true},
        {record(ColorFormat::RGBA, 5, 0, 0, 0, 0, 0), true, false, false},
        {record(ColorFormat::RGBA, 5, 0, 0, 0, 0, 0), false, true, false},
        {record(ColorFormat::RGBA, 5, 0, 0, 0, 0, 0), true, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(state_needs_write(c.current, saved, c.picking, c.left_held), c.write)
            << state_text(c.current) << "picking " << c.picking << ", left held " << c.left_held;
    }
}

}  // namespace
