// Each frame first looks its lines up among the last frame's lookups, in
// order: frames that repeat, change, drop or add texts must still draw and
// measure every text exactly as a fresh layout does.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "render_window.h"
#include "shell/text.h"
#include "shell/text_glyphs.h"

namespace {

struct Line {
    const char* text;
    uint16_t pixel_size = 14;
    bool builtin = false;  // the built-in face instead of DejaVu Sans
    bool measure_only = false;
};

struct Result {
    Pixels pixels;
    std::vector<float> widths;
};

class TextReplayTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        std::ifstream file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file),
                                         std::istreambuf_iterator<char>()};
        std::string error;
        ASSERT_TRUE(shell::load_font(bytes.data(), bytes.size(), &font_, &error)) << error;
    }

    // One line of text per row; every line is measured as well.
    Result frame(const std::vector<Line>& lines) {
        begin_frame(1.0f);
        Result result;
        float baseline = 24;
        for (const Line& line : lines) {
            const shell::Font font = line.builtin ? shell::default_font() : font_;
            result.widths.push_back(shell::measure_text(font, line.text, line.pixel_size, 1.0f).width);
            if (!line.measure_only)
                shell::draw_text(font, line.text, 10, baseline, line.pixel_size, 1.0f, 1.0f,
                                 {255, 255, 255, 255});
            baseline += 26;
        }
        result.pixels = finish_frame();
        return result;
    }

    shell::Font font_;
};

TEST_F(TextReplayTest, FramesThatChangeTheirTextsDrawAndMeasureAsFreshLayouts) {
    const std::vector<std::vector<Line>> frames = {
        {{"Hue"}, {"Saturation"}, {"0.5", 14, false, true}, {"100%"}},
        {{"Hue"}, {"Saturation"}, {"0.5", 14, false, true}, {"100%"}},
        {{"Hue"}, {"Sat"}, {"0.5", 14, false, true}, {"100%"}},           // one changed
        {{"Hue"}, {"0.5", 14, false, true}, {"100%"}},                    // one dropped
        {{"Hue"}, {"Lightness"}, {"Chroma"}, {"0.5", 14, false, true}, {"100%"}},  // two added
        {{"Hue"}, {"Lightness"}},                                         // ends early
        {{"Hue"}, {"Saturation"}, {"0.5", 14, false, true}, {"100%"}},    // grows back
        // A line only measured so far has to be laid into the atlas when drawn.
        // (each line is measured before it is drawn).
        {{"Hue", 14, false, true}, {"Hue", 14, false, true}, {"Saturation"}},
        {{"Hue"}},
        // Same bytes, another size or face.
        {{"Hue", 20}, {"Saturation", 14, true}},
        {{"Hue", 20, true}, {"Saturation", 14}},
    };
    frame(frames[0]);
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "frame " << i);
        const Result replayed = frame(frames[i]);
        shell::text_detail::clear_line_cache();
        const Result fresh = frame(frames[i]);
        EXPECT_EQ(replayed.widths, fresh.widths);
        EXPECT_TRUE(replayed.pixels.rgba == fresh.pixels.rgba);
        int lit = 0;
        for (size_t p = 0; p < fresh.pixels.rgba.size(); p += 4) lit += fresh.pixels.rgba[p] > 0;
        EXPECT_GT(lit, 50);
        // The next scripted frame follows the fresh one, which it replays.
    }
}

}  // namespace
