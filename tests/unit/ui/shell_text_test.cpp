/*
 * Checks font loading, text measurement and the built-in dot face against exact or bounded
 * numbers. Tests get a font handle, either from a DejaVu file on disk or from the built-in face,
 * measure strings with it, and compare widths, heights and cache counters. The display scale,
 * glyph cache, line cache and loaded faces outlive a single test, so counters are compared as
 * differences from a value read just before, and handles are taken from the loader rather than
 * assumed. The DejaVu font must be installed at the fixed path for the TrueType tests to pass.
 */
#include "shell/text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

#include "shell/text_glyphs.h"

namespace {

const char* const dejavu_sans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A file that cannot be opened gives an empty vector, not an error, so a missing font shows up
// later as a failed load or size check.
std::vector<uint8_t> read_bytes(const char* path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Uses EXPECT because ASSERT needs a function returning void; after a failed load the test goes on
// with a default handle. Repeated calls load the face again under a new id, which the cache tests
// rely on to start with glyphs and lines not seen before.
shell::Font load_dejavu() {
    const std::vector<uint8_t> bytes = read_bytes(dejavu_sans);
    shell::Font font;
    std::string error;
    EXPECT_TRUE(shell::load_font(bytes.data(), bytes.size(), &font, &error)) << error;
    return font;
}

// Each test leaves the display scale at 1 for the next one.
struct DisplayScale {
    // Setting the scale in a constructor and resetting it in the destructor also covers a test
    // that leaves early through an ASSERT.
    explicit DisplayScale(float s) { shell::set_text_display_scale(s); }
    ~DisplayScale() { shell::set_text_display_scale(1.0f); }
};

TEST(TextRaster, SizeIsPixelSizeTimesDisplayScaleRoundedUp) {
    struct Case {
        uint16_t pixel_size;
        float display_scale;
        uint16_t raster;
    };
    // 13 x 1.25 = 16.25 must give 17, which tells rounding up from rounding to nearest. A zero,
    // NaN or negative display scale counts as 1, size 0 still gives one pixel, and 65535 x 2 stays
    // at the uint16_t limit instead of wrapping.
    const Case cases[] = {
        {10, 1.0f, 10},  {10, 1.5f, 15},     {11, 1.5f, 17},   {13, 1.25f, 17}, {10, 2.0f, 20},
        {10, 0.0f, 10},  {10, NAN, 10},      {10, -2.0f, 10},  {0, 1.0f, 1},    {65535, 2.0f, 65535},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pixel_size << " @" << c.display_scale);
        EXPECT_EQ(shell::text_raster_size(c.pixel_size, c.display_scale), c.raster);
    }
}

TEST(LoadFont, RejectsWhatIsNotAFont) {
    const std::vector<uint8_t> real = read_bytes(dejavu_sans);
    // Proves the real font was read, and keeps the 64-byte cut below inside the vector.
    ASSERT_GT(real.size(), 1000u);
    const std::string text = "this is not a font file";
    const std::vector<std::vector<uint8_t>> inputs = {
        {},
        std::vector<uint8_t>(text.begin(), text.end()),
        std::vector<uint8_t>(real.begin(), real.begin() + 64),
        std::vector<uint8_t>(4096, 0),
    };
    for (size_t i = 0; i < inputs.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "input " << i);
        // A recognisable id, so that the check after the failed load shows the caller's handle was
        // left as it was.
        shell::Font font{1234};
        std::string error;
        EXPECT_FALSE(shell::load_font(inputs[i].data(), inputs[i].size(), &font, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(font.id, 1234);
    }
    shell::Font font;
    // A null data pointer with a non-zero size must be refused, and refusing must work when the
    // caller wants no error text.
    EXPECT_FALSE(shell::load_font(nullptr, 10, &font, nullptr));
}

TEST(LoadFont, KeepsItsOwnCopyOfTheBytes) {
    std::vector<uint8_t> bytes = read_bytes(dejavu_sans);
    shell::Font font;
    ASSERT_TRUE(shell::load_font(bytes.data(), bytes.size(), &font, nullptr));
    // Overwrites the bytes before freeing them, so a face that still pointed into this buffer
    // would find zeros. Nothing is measured earlier with this handle, so the sizes below cannot
    // come from glyphs cached while the buffer was intact.
    std::fill(bytes.begin(), bytes.end(), 0);
    bytes.clear();
    bytes.shrink_to_fit();
    const shell::TextDimensions d = shell::measure_text(font, "Hamburgefonstiv", 20, 1.0f);
    EXPECT_GT(d.width, 100.0f);
    EXPECT_GT(d.height, 15.0f);
}

TEST(MeasureText, TrueTypeAdvancesKerningAndScale) {
    const shell::Font font = load_dejavu();
    // Returns the width alone; display scale is 1 here, so px is also the raster size.
    auto width = [&](std::string_view s, uint16_t px, float scale) {
        return shell::measure_text(font, s, px, scale).width;
    };
    EXPECT_EQ(width("", 16, 1.0f), 0.0f);
    // DejaVu Sans kerns "AV" and "To" tighter than their separate advances.
    EXPECT_LT(width("AV", 32, 1.0f), width("A", 32, 1.0f) + width("V", 32, 1.0f));
    EXPECT_LT(width("To", 32, 1.0f), width("T", 32, 1.0f) + width("o", 32, 1.0f));
    // Unkerned pairs add up exactly; advances are whole raster pixels.
    EXPECT_EQ(width("ll", 16, 1.0f), 2 * width("l", 16, 1.0f));
    EXPECT_EQ(width("l", 16, 1.0f), std::round(width("l", 16, 1.0f)));
    // The scale multiplies the result and does not change the rasterisation.
    EXPECT_FLOAT_EQ(width("Zedudoz", 14, 0.25f), 0.25f * width("Zedudoz", 14, 1.0f));

    // The offset must fall strictly inside the line. The expected height is 20 x 1.164 = 23.28,
    // and the tolerance of 2 leaves room for rounding to whole pixels.
    const shell::TextDimensions d = shell::measure_text(font, "Hg", 20, 1.0f);
    EXPECT_GT(d.offset_y, 0.0f);
    EXPECT_LT(d.offset_y, d.height);
    EXPECT_NEAR(d.height, 20 * 1.164f, 2.0f);  // DejaVu's line height is about 1.16 em
}

TEST(MeasureText, HighDensityDisplaysRasteriseLargerAndScaleBack) {
    const shell::Font font = load_dejavu();
    const float at_1x = shell::measure_text(font, "The quick brown fox", 12, 1.0f).width;
    // Taken after the 1x measurement, so the 12-pixel glyphs are already counted and growth has to
    // come from the 2x pass.
    const size_t before = shell::glyph_cache_size();
    float at_2x = 0;
    {
        // The inner block ends the doubled scale before the comparisons run.
        DisplayScale scale(2.0f);
        at_2x = shell::measure_text(font, "The quick brown fox", 12, 1.0f).width;
    }
    // Same layout units, finer hinting: within a few percent, and new glyphs
    // were rasterised at 24 pixels.
    EXPECT_NEAR(at_2x, at_1x, at_1x * 0.05f);
    EXPECT_GT(shell::glyph_cache_size(), before);
}

// Counts new glyphs as they should be added: "xyxy" has two distinct characters, so +2; the same
// ones at another scale add none; size 58 adds one; the built-in face adds its own "x". The
// built-in handle is shared with other tests, so the last step needs a size, 57, at which they
// have not already drawn that letter.
TEST(MeasureText, GlyphsAreCachedPerFontCharacterAndSize) {
    const shell::Font font = load_dejavu();
    const size_t start = shell::glyph_cache_size();
    shell::measure_text(font, "xyxy", 57, 1.0f);
    EXPECT_EQ(shell::glyph_cache_size(), start + 2);
    shell::measure_text(font, "yx", 57, 3.0f);
    EXPECT_EQ(shell::glyph_cache_size(), start + 2) << "scale alone must not rasterise again";
    shell::measure_text(font, "x", 58, 1.0f);
    EXPECT_EQ(shell::glyph_cache_size(), start + 3);
    shell::measure_text(shell::default_font(), "x", 57, 1.0f);
    EXPECT_EQ(shell::glyph_cache_size(), start + 4);
}

TEST(BuiltinFace, MeasuresSixDotsPerCharacterAndTenPerEm) {
    const shell::Font builtin = shell::default_font();
    struct Case {
        const char* text;
        uint16_t pixel_size;
        float scale;
        float width;
    };
    // Width is 6 x characters x size / 10 x scale: "Hello" at 20 and 0.5 gives 5 x 6 x 2 x 0.5 =
    // 30. Characters are counted after UTF-8 decoding, so the four bytes of the degree case make
    // three characters and 18 units.
    const Case cases[] = {
        {"A", 10, 1.0f, 6},
        {"Hello", 10, 1.0f, 30},
        {"Hello", 20, 0.5f, 30},
        {"25\xC2\xB0", 10, 1.0f, 18},  // the degree sign has a glyph of its own
        {"\xE4\xB8\xAD", 10, 1.0f, 6},  // anything else: a box of the same advance
        {"\xFF", 10, 1.0f, 6},          // so is an invalid byte
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_FLOAT_EQ(shell::measure_text(builtin, c.text, c.pixel_size, c.scale).width, c.width);
    }
    const shell::TextDimensions d = shell::measure_text(builtin, "x", 10, 1.0f);
    EXPECT_FLOAT_EQ(d.height, 10);
    EXPECT_FLOAT_EQ(d.offset_y, 8);
    EXPECT_EQ(shell::measure_text(shell::Font{999}, "Hello", 10, 1.0f).width, 30)
        << "an unknown handle falls back to the built-in face";
}

// Compares exactly, not within a tolerance, because a cached line must give the same floats as a
// new layout.
void expect_same_dimensions(const shell::TextDimensions& a, const shell::TextDimensions& b) {
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    EXPECT_EQ(a.offset_y, b.offset_y);
}

// Runs the same table three times: from an empty cache, counting misses; backwards, where each
// lookup must hit and give the same result; and after another clear, where laying out again must
// also agree. The rows vary font, bytes and size one by one, so a key that left out one of them
// would return a wrong line or miscount.
TEST(LineCache, MissesOnEveryKeyAndHitsGiveTheFreshLayout) {
    const shell::Font font = load_dejavu();
    const shell::Font builtin = shell::default_font();
    struct Case {
        shell::Font font;
        const char* text;
        uint16_t pixel_size;
        float scale;
        bool cached_already;  // by an earlier case of the same font, bytes and raster size
    };
    const Case cases[] = {
        {font, "Hue", 12, 1.0f, false},
        {font, "Hue", 13, 1.0f, false},
        {font, "Hue", 12, 0.5f, true},  // the scale does not change the raster size
        {builtin, "Hue", 12, 1.0f, false},
        {font, "AV", 32, 1.0f, false},
        {font, "VA", 32, 1.0f, false},
        {font, "Hue ", 12, 1.0f, false},
        {font, "Hu", 12, 1.0f, false},
        {font, "", 12, 1.0f, false},
        {font, "25\xC2\xB0", 12, 1.0f, false},
        // Differ only past the first eight bytes.
        {font, "rgba(255, 0, 0, 1)", 12, 1.0f, false},
        {font, "rgba(255, 0, 0, 0.5)", 12, 1.0f, false},
        {font, "rgba(255, 0, 0, 0.5) ", 12, 1.0f, false},
    };
    // The built-in handle is shared between tests, so a line left by another one could turn an
    // expected miss into a hit.
    shell::text_detail::clear_line_cache();
    std::vector<shell::TextDimensions> fresh;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.text << "\" at " << c.pixel_size << " x" << c.scale);
        const uint64_t misses = shell::text_detail::line_cache_stats().misses;
        fresh.push_back(shell::measure_text(c.font, c.text, c.pixel_size, c.scale));
        EXPECT_EQ(shell::text_detail::line_cache_stats().misses, misses + (c.cached_already ? 0 : 1));
    }
    // These indices are row numbers in the table above, so inserting or reordering rows means
    // updating them. They make sure rows that must differ really do, as equal sizes would hide a
    // mixed-up entry.
    EXPECT_LT(fresh[0].width, fresh[1].width);
    EXPECT_NE(fresh[0].width, fresh[3].width);
    EXPECT_LT(fresh[10].width, fresh[11].width);
    // Row 2 was answered from the line stored by row 0, so the scale has to be applied after the
    // lookup and not stored with the line.
    EXPECT_FLOAT_EQ(fresh[2].width, 0.5f * fresh[0].width);

    // The test of i comes before the decrement, so the body sees the last index down to 0 and the
    // unsigned counter never wraps inside it.
    for (size_t i = std::size(cases); i-- > 0;) {
        const Case& c = cases[i];
        SCOPED_TRACE(testing::Message() << '"' << c.text << "\" at " << c.pixel_size << " x" << c.scale);
        const uint64_t hits = shell::text_detail::line_cache_stats().hits;
        expect_same_dimensions(shell::measure_text(c.font, c.text, c.pixel_size, c.scale), fresh[i]);
        EXPECT_EQ(shell::text_detail::line_cache_stats().hits, hits + 1);
    }
    shell::text_detail::clear_line_cache();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        expect_same_dimensions(shell::measure_text(c.font, c.text, c.pixel_size, c.scale), fresh[i]);
    }
}

TEST(LineCache, StaysWithinItsSizeAndKeepsTheLinesInUse) {
    const shell::Font font = load_dejavu();
    // The loop below measures about three times this many distinct lines, so the cache has to
    // evict.
    constexpr size_t capacity = shell::text_detail::line_cache_sets * shell::text_detail::line_cache_ways;
    shell::text_detail::clear_line_cache();
    const std::string hot = "#3A7BD5";
    const shell::TextDimensions hot_size = shell::measure_text(font, hot, 12, 1.0f);
    const shell::TextDimensions first = shell::measure_text(font, "line 0", 12, 1.0f);
    for (size_t i = 1; i < 3 * capacity; ++i) {
        shell::measure_text(font, "line " + std::to_string(i), 12, 1.0f);
        // Used between every other line, so never the least recently used.
        const uint64_t hits = shell::text_detail::line_cache_stats().hits;
        shell::measure_text(font, hot, 12, 1.0f);
        // ASSERT stops at the first lost line instead of repeating the failure for thousands of
        // iterations.
        ASSERT_EQ(shell::text_detail::line_cache_stats().hits, hits + 1) << "after line " << i;
    }
    EXPECT_LE(shell::text_detail::line_cache_stats().lines, capacity);
    expect_same_dimensions(shell::measure_text(font, hot, 12, 1.0f), hot_size);
    // Long evicted, laid out again the same.
    const uint64_t misses = shell::text_detail::line_cache_stats().misses;
    expect_same_dimensions(shell::measure_text(font, "line 0", 12, 1.0f), first);
    EXPECT_EQ(shell::text_detail::line_cache_stats().misses, misses + 1);
}

// Measures with an id that has no face yet, which caches the built-in layout under that id, then
// loads a font that receives it. The cached line must not survive the load.
TEST(LineCache, AHandleThatGetsAFaceNoLongerGivesTheBuiltInLayout) {
    const shell::Font loaded = load_dejavu();
    const shell::Font next{loaded.id + 1};
    const char* const text = "Hamburgefonstiv";
    const shell::TextDimensions builtin = shell::measure_text(shell::default_font(), text, 20, 1.0f);
    expect_same_dimensions(shell::measure_text(next, text, 20, 1.0f), builtin);
    // The test depends on ids being handed out one after another; if that changes, it stops here
    // instead of checking the wrong handle.
    ASSERT_EQ(load_dejavu().id, next.id);
    const shell::TextDimensions now = shell::measure_text(next, text, 20, 1.0f);
    expect_same_dimensions(now, shell::measure_text(loaded, text, 20, 1.0f));
    // Without this, the comparison above would also pass if both handles gave the built-in layout.
    EXPECT_NE(now.width, builtin.width);
}

// At raster size 10 a lit dot is one fully covered pixel, so counting values of 255 counts dots.
int lit_dots(uint32_t code_point) {
    // Count the dots through the rasteriser itself at one pixel per dot.
    const auto g = shell::text_detail::rasterise_builtin_glyph(code_point, 10);
    int n = 0;
    for (uint8_t c : g.coverage) n += c == 255;
    return n;
}

TEST(BuiltinFace, RasterisesDotsCrispAtWholeSizesAndByAreaBelow) {
    namespace td = shell::text_detail;
    // One pixel per dot: seven rows stand above the baseline and two below, empty for this letter.
    // At size 20 each dot is 2 x 2 pixels, hence a top of 7 x 2 = 14 and a height of 9 x 2 = 18.
    const td::GlyphBitmap i10 = td::rasterise_builtin_glyph('I', 10);
    ASSERT_EQ(i10.width, 5);
    ASSERT_EQ(i10.height, 9);
    EXPECT_EQ(i10.top, 7);
    const char* const rows[] = {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###.",
                                ".....", "....."};
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(i10.coverage[y * 5 + x], rows[y][x] == '#' ? 255 : 0) << x << "," << y;

    const td::GlyphBitmap g20 = td::rasterise_builtin_glyph('g', 20);
    EXPECT_EQ(g20.top, 14);
    EXPECT_EQ(g20.height, 18) << "the descender reaches two dots below the baseline";

    // Coverage is conserved at every size: dots x dot area.
    for (uint32_t cp : {uint32_t('A'), uint32_t('%'), uint32_t(0xB0), uint32_t(0x4E2D)}) {
        const int dots = lit_dots(cp);
        // A blank glyph would meet the totals below trivially, with 0 expected and 0 found.
        ASSERT_GT(dots, 0);
        for (int raster : {4, 7, 10, 13, 20, 33}) {
            SCOPED_TRACE(testing::Message() << "U+" << std::hex << cp << std::dec << " at " << raster);
            const td::GlyphBitmap g = td::rasterise_builtin_glyph(cp, raster);
            // Coverage is one byte per pixel with no padding between rows.
            ASSERT_EQ(g.coverage.size(), size_t(g.width) * g.height);
            double total = 0;
            for (uint8_t c : g.coverage) total += c / 255.0;
            const double dot = raster / 10.0;
            if (dot >= 1.0) {
                for (uint8_t c : g.coverage) ASSERT_TRUE(c == 0 || c == 255) << "crisp dots";
                // Snapping can make a dot's side up to a pixel longer, and (dot + 1)² - dot² = 2 x
                // dot + 1 is the room allowed per dot. At 13 pixels a dot of 1.3 has area 1.69 and
                // may be off by 3.6.
                EXPECT_NEAR(total, dots * dot * dot, dots * (2 * dot + 1));  // edges snap to pixels
            } else {
                // Below one pixel per dot, partial coverage has to carry the area: at size 7 each
                // dot counts 0.49. The small tolerance covers rounding to bytes.
                EXPECT_NEAR(total, dots * dot * dot, 0.02 * dots + 0.5);
            }
        }
    }
    EXPECT_GT(lit_dots(0x4E2D), lit_dots('I')) << "the box outline";
}

}  // namespace
