/*
 * Covers writing a palette as gpl, css, hex and json text, reading colors back from gpl, css and
 * hex text, and placing colors into slots. The steps form a chain: export_palette writes the
 * filled slots, read_palette_colors gives either a color list or an error with a line number, and
 * import_palette_colors puts the list into the palette it returns. Slot numbers do not survive the
 * chain, only the order of the colors does.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <variant>

#include "store/palette_exchange.h"
#include "store_test_dir.h"

namespace {

const std::filesystem::path data_dir = std::filesystem::path(ZED_TEST_DATA_DIR) / "store";

using Colors = std::vector<PaletteColor>;

// For text that should be readable. An error is recorded as a test failure with its line and
// reason, and the empty list returned then keeps std::get below from throwing on the wrong
// alternative.
Colors colors_of(std::string_view text) {
    auto read = read_palette_colors(text);
    if (const auto* error = std::get_if<PaletteReadError>(&read)) {
        ADD_FAILURE() << "line " << error->line << ": " << error->reason << "\n" << text;
        return {};
    }
    return std::get<Colors>(read);
}

// Slots 0, 3 and 7 filled, one of them translucent.
Palette sample_palette() {
    Palette palette;
    palette.slots[0] = {true, 255, 94, 77, 255};
    palette.slots[3] = {true, 12, 34, 200, 128};
    palette.slots[7] = {true, 0, 0, 0, 255};
    return palette;
}

TEST(PaletteExport, EachFormatWritesTheFilledSlotsBySlotNumber) {
    const Palette palette = sample_palette();
    // Slot names count from 1, so index 3 is written as slot4. Each number is padded to three
    // columns.
    EXPECT_EQ(export_palette(palette, PaletteExportFormat::gpl),
              "GIMP Palette\nName: Zedudoz\n"
              "# 3 colors from the Zedudoz Color Picker palette, named by slot\n"
              "255  94  77\tslot1\n 12  34 200\tslot4\n  0   0   0\tslot8\n");
    // Alpha is the last pair of digits: 12, 34, 200, 128 becomes 0c22c880. CSS uses lower-case
    // digits, the hex list upper-case ones.
    EXPECT_EQ(export_palette(palette, PaletteExportFormat::css),
              ":root {\n  --zedudoz-1: #ff5e4dff;\n  --zedudoz-4: #0c22c880;\n"
              "  --zedudoz-8: #000000ff;\n}\n");
    EXPECT_EQ(export_palette(palette, PaletteExportFormat::hex),
              "#FF5E4DFF\n#0C22C880\n#000000FF\n");
    EXPECT_EQ(export_palette(palette, PaletteExportFormat::json),
              "[\n  {\"slot\": 1, \"hex\": \"#FF5E4DFF\", \"rgba\": [255, 94, 77, 255]},\n"
              "  {\"slot\": 4, \"hex\": \"#0C22C880\", \"rgba\": [12, 34, 200, 128]},\n"
              "  {\"slot\": 8, \"hex\": \"#000000FF\", \"rgba\": [0, 0, 0, 255]}\n]\n");
    EXPECT_EQ(export_palette(Palette{}, PaletteExportFormat::json), "[]\n");
}

TEST(PaletteExchange, RoundTripsKeepTheColorsInSlotOrder) {
    const Palette palette = sample_palette();
    const Colors in_order = {{255, 94, 77, 255}, {12, 34, 200, 128}, {0, 0, 0, 255}};
    // GPL has no alpha: the translucent slot comes back opaque.
    Colors opaque = in_order;
    opaque[1].a = 255;
    EXPECT_EQ(colors_of(export_palette(palette, PaletteExportFormat::gpl)), opaque);
    EXPECT_EQ(colors_of(export_palette(palette, PaletteExportFormat::hex)), in_order);
    EXPECT_EQ(colors_of(export_palette(palette, PaletteExportFormat::css)), in_order);

    // GPL -> palette -> GPL and hex -> palette -> hex give the same text.
    for (PaletteExportFormat format : {PaletteExportFormat::gpl, PaletteExportFormat::hex}) {
        // GPL would drop the alpha of 128, so the slot is made opaque first and both formats can
        // meet the same expectation.
        Palette opaque_palette = palette;
        opaque_palette.slots[3].a = 255;
        const std::string text = export_palette(opaque_palette, format);
        const PaletteImport imported = import_palette_colors(Palette{}, colors_of(text), false);
        // Importing into an empty palette closes the gaps: slots 0, 3 and 7 arrive in 0, 1 and 2.
        // GPL text names the slots, so a second export differs from the first text and has to be
        // compared with this packed palette.
        Palette packed;
        packed.slots[0] = opaque_palette.slots[0];
        packed.slots[1] = opaque_palette.slots[3];
        packed.slots[2] = opaque_palette.slots[7];
        EXPECT_EQ(export_palette(imported.palette, format),
                  export_palette(packed, format)) << text;
    }
}

TEST(PaletteImportReading, AGimpWrittenPalette) {
    const std::string text = read_bytes(data_dir / "gimp_sunset.gpl");
    EXPECT_EQ(colors_of(text), (Colors{{255, 94, 77, 255},
                                       {12, 34, 200, 255},
                                       {0, 0, 0, 255},
                                       {255, 255, 255, 255},
                                       {128, 128, 128, 255}}));
    // Windows line endings and a byte-order mark read the same.
    std::string crlf = "\xEF\xBB\xBF";
    for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(colors_of(crlf), colors_of(text));
}

// In the CSS text, #fade has the form of a four-digit color but is a selector, so it must not be
// read. An alpha of 50% is 127.5 of 255 and rounds up to 128; hsl at 25% lightness reaches green
// 128 the same way.
TEST(PaletteImportReading, HexListsAndCss) {
    // The # is optional, blank lines and lines starting with a semicolon are skipped, and a note
    // after a color is ignored. #00F doubles each digit to 0000FF; without an alpha pair the color
    // is opaque, and the pair 80 is 128.
    EXPECT_EQ(colors_of("#ff0000\n00ff00 ; green\n\n  #00F // blue\n; a comment line\n#0000ff80\n"),
              (Colors{{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {0, 0, 255, 128}}));
    // CSS: colors in declaration values, in any syntax, also inside calls
    // that are not colors; selectors and comments give none.
    EXPECT_EQ(colors_of("/* brand: #123456 */\n#fade, a:hover { color: red; }\n"
                        ".x{background:linear-gradient(#000 10%, rgb(0 0 255 / 50%))}\n"
                        ":root { --accent: hsl(120deg 100% 25%); border: 1px solid tan }\n"),
              (Colors{{255, 0, 0, 255},
                      {0, 0, 0, 255},
                      {0, 0, 255, 128},
                      {0, 128, 0, 255},
                      {210, 180, 140, 255}}));
}

TEST(PaletteImportReading, TextsThatAreNoPaletteNameTheLine) {
    struct Case {
        std::string_view text;
        std::size_t line;
    };
    // One bad line refuses the whole text, even after good colors. A GPL row needs three numbers
    // from 0 to 255 with nothing attached, so 256, -1 and 30x all fail.
    const Case cases[] = {
        {"GIMP Palette\nName: x\n255 0 0\tred\n255 0\tshort\n", 4},
        {"GIMP Palette\n256 0 0\n", 2},
        {"GIMP Palette\n#\n-1 0 0 neg\n", 3},
        {"GIMP Palette\n10 20 30x\n", 2},
        {"#ff0000\n#00ff00\nnot a color\n", 3},
        {"hello world\n", 1},
        {"\n\n#12345\n", 3},
        {"{ \"colors\": [1, 2] }\n", 1},
    };
    for (const Case& c : cases) {
        auto read = read_palette_colors(c.text);
        const auto* error = std::get_if<PaletteReadError>(&read);
        // The pointer is null if the text was read as colors, so the test has to stop here before
        // error is dereferenced.
        ASSERT_NE(error, nullptr) << c.text;
        EXPECT_EQ(error->line, c.line) << c.text;
    }
    // A palette with no colors is still a palette.
    EXPECT_EQ(colors_of("GIMP Palette\nName: empty\n"), Colors{});
    EXPECT_EQ(colors_of(""), Colors{});
}

TEST(PaletteImportPlacing, FillsEmptySlotsInOrderOrReplacesAll) {
    Palette palette;
    palette.slots[0] = {true, 1, 1, 1, 255};
    palette.slots[2] = {true, 2, 2, 2, 255};
    const Colors colors = {{10, 0, 0, 255}, {20, 0, 0, 255}, {30, 0, 0, 128}};

    // Slots 0 and 2 are taken, so the three colors go to 1, 3 and 4 and the stored ones stay.
    const PaletteImport kept = import_palette_colors(palette, colors, false);
    EXPECT_EQ(kept.placed, 3u);
    EXPECT_EQ(kept.palette.slots[0].r, 1);
    EXPECT_EQ(kept.palette.slots[1].r, 10);
    EXPECT_EQ(kept.palette.slots[2].r, 2);
    EXPECT_EQ(kept.palette.slots[3].r, 20);
    EXPECT_EQ(kept.palette.slots[4].r, 30);
    EXPECT_EQ(kept.palette.slots[4].a, 128);
    EXPECT_FALSE(kept.palette.slots[5].filled);

    // Replacing starts at slot 0 without regard to what is filled, so the colors take slots 0, 1
    // and 2 and overwrite both stored ones.
    const PaletteImport replaced = import_palette_colors(palette, colors, true);
    EXPECT_EQ(replaced.placed, 3u);
    EXPECT_EQ(replaced.palette.slots[0].r, 10);
    EXPECT_EQ(replaced.palette.slots[2].r, 30);
    EXPECT_FALSE(replaced.palette.slots[3].filled);

    // A full palette takes nothing more.
    Palette full;
    for (PaletteSlot& slot : full.slots) slot = {true, 9, 9, 9, 255};
    // placed counts the colors that found a slot, here none of the three offered, so a caller can
    // tell how many were left over.
    const PaletteImport none = import_palette_colors(full, colors, false);
    EXPECT_EQ(none.placed, 0u);
    EXPECT_EQ(export_palette(none.palette, PaletteExportFormat::hex),
              export_palette(full, PaletteExportFormat::hex));
}

}  // namespace
