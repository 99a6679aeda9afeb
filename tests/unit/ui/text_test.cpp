/*
 * Checks how drawing code turns a layout size into a whole raster size and a factor, picks a face,
 * places text on the physical pixel grid and finds font files. Most tests build a DrawState by
 * hand, often with no loaded fonts, because the built-in face has widths that can be worked out on
 * paper. The font search tests redirect WINDIR to a temporary directory and fill it with real,
 * broken or missing files. DejaVu must be installed for the tests that load real fonts.
 */
#include "draw/text.h"
#include "draw/round_nearest.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>

namespace {

namespace fs = std::filesystem;

const fs::path dejavu_dir = "/usr/share/fonts/truetype/dejavu";

// An empty optional stands for a face that was not found, which is how tests ask for the
// fallbacks.
DrawState state_with(std::optional<shell::Font> regular, std::optional<shell::Font> bold,
                     float pixel_scale = 1.0f) {
    DrawState s;
    s.regular_font = regular;
    s.bold_font = bold;
    s.pixel_scale = pixel_scale;
    return s;
}

TEST(TextScale, WholePixelSizeNeverBelowFourAndTheFactorBack) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float size, pixel_scale;
        uint16_t p;
        float f;
    };
    // P is size x pixel_scale rounded, at least 4, and f is size / P, so P x f gives the layout
    // size back. For 12 at 1.5, P = 18 and f = 12 / 18. When the floor applies, f makes up for it:
    // 10 at 0.05 gives P = 4 and f = 2.5.
    const Case cases[] = {
        {10, 1, 10, 1.0f},
        {12, 1.5f, 18, 12.0f / 18},
        {11, 1.25f, 14, 11.0f / 14},     // 13.75 rounds up
        {4.5f, 1, 5, 0.9f},              // halves round away from zero
        {3.4f, 1, 4, 0.85f},             // 3 is below the floor
        {2, 1, 4, 0.5f},
        {10, 0.05f, 4, 2.5f},            // a tiny window
        {10, nan, 4, 2.5f},
        {-3, 1, 4, -0.75f},
        {100000, 1, 65535, 1.0f},        // f uses P before the clamp
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " @" << c.pixel_scale);
        const TextScale ts = text_scale(c.size, c.pixel_scale);
        EXPECT_EQ(ts.pixel_size, c.p);
        EXPECT_FLOAT_EQ(ts.scale, c.f);
    }
    // Kept out of the table because EXPECT_FLOAT_EQ cannot match a NaN factor; only the pixel size
    // is checked.
    EXPECT_EQ(text_scale(nan, 1).pixel_size, 4);
}

// Positions and sizes snap with round_nearest: it must give std::round's
// bits, the sign of a zero included, for the halves, the neighbours of the
// halves, the edge of the whole floats and a spread of all bit patterns.
TEST(RoundNearest, SameBitsAsStdRound) {
    // Compares bit patterns because == treats 0.0 and -0.0 as equal.
    const auto same_bits = [](float v) {
        return std::bit_cast<uint32_t>(round_nearest(v)) == std::bit_cast<uint32_t>(std::round(v));
    };
    // The largest float below one half. Adding 0.5 to it in float arithmetic gives exactly 1.0, so
    // rounding by floor(v + 0.5) would return 1 instead of 0.
    const float below_half = std::nextafter(0.5f, 0.0f);
    for (const float v : {0.0f, -0.0f, 0.5f, -0.5f, below_half, -below_half, 1.5f, -2.5f, 0.3f, -0.3f,
                          8388607.5f, -8388607.5f, 8388608.0f, 16777217.0f, 3e9f, -3e9f,
                          std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::denorm_min()})
        EXPECT_TRUE(same_bits(v)) << v;
    // NaN has many bit patterns, so it is enough that the result is some NaN.
    EXPECT_TRUE(std::isnan(round_nearest(std::numeric_limits<float>::quiet_NaN())));
    // The counter is 64 bits wide because a 32-bit one would wrap and never end the loop. The odd
    // step also varies the low mantissa bits; a step of 65536 would leave them zero.
    for (uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += 65521) {
        const float v = std::bit_cast<float>(static_cast<uint32_t>(bits));
        if (!std::isnan(v)) {
            ASSERT_TRUE(same_bits(v)) << v;
        }
    }
}

TEST(FontSelection, BoldFallsBackToRegularThenToTheBuiltinFace) {
    // Made-up ids suffice, since only the chosen handle is compared and nothing is measured. An id
    // of -1 is expected when the choice falls to the built-in face; a bold font alone does not
    // serve regular text.
    const shell::Font regular{7}, bold{8};
    struct Case {
        std::optional<shell::Font> regular, bold;
        bool want_bold;
        int id;
    };
    const Case cases[] = {
        {regular, bold, false, 7},         {regular, bold, true, 8},
        {regular, std::nullopt, true, 7},  {std::nullopt, bold, true, 8},
        {std::nullopt, bold, false, -1},   {std::nullopt, std::nullopt, true, -1},
        {std::nullopt, std::nullopt, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.regular.has_value() << c.bold.has_value() << c.want_bold);
        EXPECT_EQ(select_font(state_with(c.regular, c.bold), c.want_bold).id, c.id);
    }
}

TEST(TextOrigin, AnchorsShiftByTheMeasuredWidth) {
    // The built-in face at size 10: six units per character, "abc" is 18 wide.
    const DrawState s = state_with(std::nullopt, std::nullopt);
    // The expected positions below are derived from this width, so the test stops if it is wrong.
    ASSERT_FLOAT_EQ(text_width(s, "abc", 10, false), 18);
    // x is 100 - anchor x 18: an anchor of 0.5 gives 91, and 0.25 gives 95.5, which then snaps to
    // 96. A negative anchor does not shift the text.
    const std::pair<float, float> cases[] = {{0, 100}, {0.5f, 91}, {1, 82}, {-1, 100}, {0.25f, 95.5f}};
    for (auto [anchor, x] : cases) {
        SCOPED_TRACE(anchor);
        const TextOrigin o = text_origin(s, "abc", 100, 50, 10, false, anchor);
        EXPECT_FLOAT_EQ(o.x, std::round(x));
    }
}

TEST(TextOrigin, BaselineSitsBelowTheCentreLineAndSnapsToPhysicalPixels) {
    struct Case {
        float x, y, size, pixel_scale;
        float origin_x, baseline;
    };
    // The baseline is (y + 0.36 x size) x pixel_scale, rounded and divided by pixel_scale again.
    // In the last row 16 + 4.32 = 20.32 becomes 30.48 physical pixels, snaps to 30 and comes back
    // as 20. x snaps the same way: 15.45 to 15, then 10.
    const Case cases[] = {
        {0, 20, 10, 5, 0, 23.6f},      // 0.36 x size below y, already on the grid
        {0, 20, 10, 1, 0, 24},         // 23.6 snaps to 24
        {0, 0, 10, 2, 0, 3.5f},        // 7.2 physical pixels snap to 7
        {2.5f, 0, 12.5f, 1, 3, 5},     // 4.5: halves round away from zero
        {-2.5f, -9, 12.5f, 1, -3, -5}, // -4.5 as well
        {10.3f, 16, 12, 1.5f, 10, 20},  // 15.45 and 30.48 physical pixels
    };
    const DrawState base = state_with(std::nullopt, std::nullopt);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " size " << c.size << " @" << c.pixel_scale);
        DrawState s = base;
        s.pixel_scale = c.pixel_scale;
        const TextOrigin o = text_origin(s, "x", c.x, c.y, c.size, false, 0);
        EXPECT_FLOAT_EQ(o.x, c.origin_x);
        EXPECT_FLOAT_EQ(o.baseline_y, c.baseline);
    }
}

TEST(TextWidth, UsesTheSelectedFaceAndTheSameScaleAsDrawing) {
    const std::optional<FoundFont> regular_found = find_font_in({dejavu_dir}, regular_font_candidates);
    const std::optional<FoundFont> bold_found = find_font_in({dejavu_dir}, bold_font_candidates);
    // Both results are dereferenced next, so a missing font has to end the test here.
    ASSERT_TRUE(regular_found && bold_found);
    const std::optional<shell::Font> regular = regular_found->font, bold = bold_found->font;
    const DrawState both = state_with(regular, bold);
    const DrawState regular_only = state_with(regular, std::nullopt);
    const DrawState none = state_with(std::nullopt, std::nullopt);
    const std::string_view title = "Zedudoz Color Picker";

    EXPECT_GT(text_width(both, title, 12, true), text_width(both, title, 12, false));
    EXPECT_EQ(text_width(regular_only, title, 12, true), text_width(regular_only, title, 12, false));
    // Built-in face at 12 pixels: a dot is 1.2 pixels, the advance of 6 dots
    // rounds to 7 whole pixels.
    EXPECT_EQ(text_width(none, title, 12, true), 7.0f * float(title.size()));
    // At a fractional pixel scale the width is the measured pixels times f.
    DrawState scaled = both;
    scaled.pixel_scale = 1.37f;
    // 12 x 1.37 = 16.44 rounds to 16 pixels, so the factor is 12 / 16 = 0.75.
    const TextScale ts = text_scale(12, 1.37f);
    EXPECT_FLOAT_EQ(text_width(scaled, title, 12, false),
                    shell::measure_text(*regular, title, ts.pixel_size, 1.0f).width * ts.scale);
}

// --- font search -------------------------------------------------------------------

class FontSearch : public testing::Test {
protected:
    // Gives each test its own font directory, named after the test, and clears what an earlier run
    // may have left. The old WINDIR is copied into a string before setenv, which may invalidate
    // the pointer from getenv.
    void SetUp() override {
        if (const char* old = std::getenv("WINDIR")) saved_windir_ = old;
        root_ = fs::path(testing::TempDir()) /
                ("zed_fonts_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "Fonts");
        setenv("WINDIR", root_.c_str(), 1);
    }
    // Unsets WINDIR if it was unset before, so later tests see the environment unchanged.
    void TearDown() override {
        if (saved_windir_) setenv("WINDIR", saved_windir_->c_str(), 1);
        else unsetenv("WINDIR");
        fs::remove_all(root_);
    }
    // Writing a std::string keeps embedded zero bytes, and the temporary stream closes at the end
    // of the statement, so the file is complete on return.
    void put(const std::string& name, const std::string& content) {
        std::ofstream(root_ / "Fonts" / name, std::ios::binary) << content;
    }
    void put_real_font(const std::string& name) {
        fs::copy_file(dejavu_dir / "DejaVuSans.ttf", root_ / "Fonts" / name);
    }
    fs::path fonts() const { return root_ / "Fonts"; }

    fs::path root_;
    // Empty means WINDIR was not set, which differs from being set to an empty string.
    std::optional<std::string> saved_windir_;
};

TEST_F(FontSearch, DirectoriesStartWithWindirFontsOnlyWhenSet) {
    // Whole vectors are compared, so the search order is checked as well as the contents.
    const std::vector<fs::path> fixed = {"/System/Library/Fonts/Supplemental", dejavu_dir};
    std::vector<fs::path> with = {fonts()};
    with.insert(with.end(), fixed.begin(), fixed.end());
    EXPECT_EQ(font_directories(), with);
    unsetenv("WINDIR");
    EXPECT_EQ(font_directories(), fixed);
}

// Names are tried within one directory before moving to the next, so a later name here beats a
// loadable font further on.
TEST_F(FontSearch, InvalidFileIsSkippedForTheNextNameInTheSameDirectory) {
    put("segoeui.ttf", "");
    put_real_font("Arial.ttf");
    const std::optional<FoundFont> found = find_font_in(font_directories(), regular_font_candidates);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->path, fonts() / "Arial.ttf") << "not DejaVuSans.ttf of the next directory";
    EXPECT_TRUE(find_system_font(regular_font_candidates).has_value());
}

// Both files load at first, so the order of the candidate list decides; once the first is garbage,
// the search must go on to the second.
TEST_F(FontSearch, FirstLoadableNameWinsInListOrder) {
    put_real_font("seguisb.ttf");
    put_real_font("segoeuib.ttf");
    EXPECT_EQ(find_font_in(font_directories(), bold_font_candidates)->path, fonts() / "seguisb.ttf");
    fs::remove(fonts() / "seguisb.ttf");
    put("seguisb.ttf", "garbage that is not a font");
    EXPECT_EQ(find_font_in(font_directories(), bold_font_candidates)->path, fonts() / "segoeuib.ttf");
}

// Three kinds of unusable entry, an empty file, a directory and a block of zero bytes, must each
// be passed over without ending the search.
TEST_F(FontSearch, FallsThroughToTheNextDirectory) {
    put("segoeui.ttf", "");
    fs::create_directory(fonts() / "Arial.ttf");  // a directory does not read as a file
    put("DejaVuSans.ttf", std::string(2000, '\0'));
    const std::optional<FoundFont> found = find_font_in(font_directories(), regular_font_candidates);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->path, dejavu_dir / "DejaVuSans.ttf");
}

// A missing directory, an empty candidate list and an unknown name all end in an empty result, not
// an exception.
TEST_F(FontSearch, NothingLoadableGivesNothing) {
    put("segoeui.ttf", "");
    const std::vector<fs::path> dirs = {fonts(), root_ / "missing"};
    EXPECT_FALSE(find_font_in(dirs, regular_font_candidates).has_value());
    EXPECT_FALSE(find_font_in(font_directories(), std::span<const std::string_view>{}).has_value());
    const std::string_view only_missing[] = {"no-such-font.ttf"};
    EXPECT_FALSE(find_system_font(only_missing).has_value());
}

}  // namespace
