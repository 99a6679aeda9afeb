/*
 * Tests the loupe, a 264 x 318 panel that shows the captured screen around the cursor enlarged,
 * with a color swatch, a hex readout and key hints. Small synthetic captures go through
 * compose_loupe, and single pixels of the resulting bitmap are compared with hand-worked colors.
 * The text tests first draw a string alone on an empty bitmap, then look for the same pixels in
 * the composed one. The last tests need no bitmap: they place the loupe beside the cursor and
 * choose the monitor it belongs to.
 */
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <utility>

#include "desktop/loupe.h"

namespace {

using desktop::LoupeBitmap;

// Members follow the byte order of the bitmap, so at() can fill them straight from memory. The
// captures use the other order, red first.
struct Bgra {
    uint8_t b, g, r, a;
    friend bool operator==(const Bgra&, const Bgra&) = default;
};

std::ostream& operator<<(std::ostream& os, const Bgra& p) {
    // Without the casts the stream would print each uint8_t as a character.
    return os << "BGRA(" << int(p.b) << ", " << int(p.g) << ", " << int(p.r) << ", " << int(p.a)
              << ")";
}

Bgra at(const LoupeBitmap& bitmap, int x, int y) {
    // Rows follow each other without padding, four bytes a pixel. There is no range check, so x
    // must stay below 264 and y below 318.
    const uint8_t* p = bitmap.bgra.data() + (y * desktop::loupe_width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// Takes red first, as colors are usually written, and swaps to the blue-first order of the struct.
Bgra opaque(uint8_t r, uint8_t g, uint8_t b) { return {b, g, r, 255}; }

constexpr Bgra transparent{0, 0, 0, 0};
// Both panel colors are blue first and not yet multiplied by their alpha: the fill is red 28,
// green 23, blue 20.
constexpr Bgra panel_fill{20, 23, 28, 247};
constexpr Bgra panel_border{205, 210, 220, 230};

// Every captured pixel a different color: R from the column, G from the row.
desktop::ScreenCapture gradient_capture() {
    desktop::ScreenCapture capture = desktop::black_capture(31, 31);
    for (int row = 0; row < 31; ++row)
        for (int column = 0; column < 31; ++column) {
            uint8_t* p = capture.rgba.data() + (row * 31 + column) * 4;
            // The largest value is 30 x 8 = 240, so no column or row wraps around in the byte. The
            // centre pixel (15, 15) gets 120, 120, 77.
            p[0] = static_cast<uint8_t>(column * 8);
            p[1] = static_cast<uint8_t>(row * 8);
            p[2] = 77;
        }
    return capture;
}

desktop::ScreenCapture flat_capture(uint8_t r, uint8_t g, uint8_t b) {
    desktop::ScreenCapture capture = desktop::black_capture(31, 31);
    // Steps over whole pixels and leaves the fourth byte as black_capture set it.
    for (size_t i = 0; i < capture.rgba.size(); i += 4) {
        capture.rgba[i] = r;
        capture.rgba[i + 1] = g;
        capture.rgba[i + 2] = b;
    }
    return capture;
}

// The set pixels of a bitmap that started fully transparent.
std::set<std::pair<int, int>> drawn(const LoupeBitmap& bitmap) {
    std::set<std::pair<int, int>> points;
    for (int y = 0; y < desktop::loupe_height; ++y)
        for (int x = 0; x < desktop::loupe_width; ++x)
            if (at(bitmap, x, y).a != 0) points.insert({x, y});
    return points;
}

TEST(LoupePanel, RoundedCornersBorderAndFill) {
    const LoupeBitmap bitmap = desktop::compose_loupe(flat_capture(0, 0, 0));
    // Each corner, mirrored: outside the arc, on it, inside it.
    for (auto [fx, fy] : {std::pair{false, false}, {true, false}, {false, true}, {true, true}}) {
        // 263 and 317 are the last column and row, so one set of points near the top-left corner
        // serves all four corners.
        auto mirror = [&, fx = fx, fy = fy](int x, int y) {
            return at(bitmap, fx ? 263 - x : x, fy ? 317 - y : y);
        };
        EXPECT_EQ(mirror(0, 0), transparent);
        EXPECT_EQ(mirror(2, 2), transparent);
        EXPECT_EQ(mirror(3, 3), panel_border);
        EXPECT_EQ(mirror(4, 4), panel_fill);
        EXPECT_EQ(mirror(12, 0), panel_border);
        EXPECT_EQ(mirror(0, 12), panel_border);
        EXPECT_EQ(mirror(12, 1), panel_fill);
    }
    // Straight edges: one pixel of border.
    EXPECT_EQ(at(bitmap, 0, 159), panel_border);
    EXPECT_EQ(at(bitmap, 1, 159), panel_fill);
    EXPECT_EQ(at(bitmap, 263, 159), panel_border);
    EXPECT_EQ(at(bitmap, 130, 317), panel_border);
    EXPECT_EQ(at(bitmap, 130, 316), panel_fill);
}

TEST(LoupeMagnifier, EachCapturedPixelIsAnEightPixelBlockInTrueColors) {
    const LoupeBitmap bitmap = desktop::compose_loupe(gradient_capture());
    // Block interiors, away from grid lines and the centre.
    for (auto [column, row] : {std::pair{0, 0}, {30, 0}, {0, 30}, {30, 30}, {3, 20}, {13, 15}}) {
        // Offset 0 in each direction is the block's grid line, so the interior runs from 1 to 7.
        // The leading 8 is the panel margin before the magnifier.
        for (int dy = 1; dy < 8; ++dy)
            for (int dx = 1; dx < 8; ++dx)
                ASSERT_EQ(at(bitmap, 8 + column * 8 + dx, 8 + row * 8 + dy),
                          opaque(column * 8, row * 8, 77))
                    << "block " << column << ", " << row;
    }
    // Just outside the magnifier is the panel again.
    EXPECT_EQ(at(bitmap, 7, 100), panel_fill);
    // The magnifier covers 31 x 8 = 248 pixels from 8, so 255 is its last column and row and 256
    // is panel.
    EXPECT_EQ(at(bitmap, 256, 100), panel_fill);
    EXPECT_EQ(at(bitmap, 100, 256), panel_fill);
}

TEST(LoupeMagnifier, GridLineIsDarkerOverLightAndLighterOverDark) {
    struct Case {
        uint8_t r, g, b;
        Bgra line;
    };
    // The line colors fit a blend of 45% toward black or white with the fraction dropped: 200 x
    // 0.55 = 110, and 10 + 245 x 0.45 = 120.25 gives 120. Pure red counts as dark because its
    // luminance is 255 x 299 = 76245, below the threshold of 111000.
    const Case cases[] = {
        {200, 200, 200, opaque(110, 110, 110)},
        {10, 20, 30, opaque(120, 125, 131)},
        // 111 gray is exactly the threshold (luminance 111000): darker.
        {111, 111, 111, opaque(61, 61, 61)},
        {110, 110, 110, opaque(175, 175, 175)},
        {255, 0, 0, opaque(255, 114, 114)},  // luminance 76245: dark
    };
    for (const Case& c : cases) {
        const LoupeBitmap bitmap = desktop::compose_loupe(flat_capture(c.r, c.g, c.b));
        // A vertical line, a horizontal line, and their crossing.
        EXPECT_EQ(at(bitmap, 8 + 16, 8 + 19), c.line) << int(c.r);
        EXPECT_EQ(at(bitmap, 8 + 19, 8 + 16), c.line) << int(c.r);
        EXPECT_EQ(at(bitmap, 8 + 16, 8 + 16), c.line) << int(c.r);
        EXPECT_EQ(at(bitmap, 8 + 17, 8 + 17), opaque(c.r, c.g, c.b)) << int(c.r);
    }
}

TEST(LoupeMagnifier, CentreFrameAndMarkerKeepFourCapturedPoints) {
    const LoupeBitmap bitmap = desktop::compose_loupe(flat_capture(200, 200, 200));
    const Bgra white = opaque(255, 255, 255);
    const Bgra red = opaque(226, 74, 62);
    const Bgra captured = opaque(200, 200, 200);
    const Bgra grid = opaque(110, 110, 110);
    // Frame around the centre block (magnifier 120..127 sits at 128..135).
    for (int i = 128; i <= 135; ++i) {
        EXPECT_EQ(at(bitmap, i, 127), white) << i;
        EXPECT_EQ(at(bitmap, i, 136), white) << i;
        EXPECT_EQ(at(bitmap, 127, i), white) << i;
        EXPECT_EQ(at(bitmap, 136, i), white) << i;
    }
    // The frame's corners are left out.
    EXPECT_EQ(at(bitmap, 127, 127), captured);
    EXPECT_EQ(at(bitmap, 136, 136), grid);  // the next block's grid corner
    // Inside: red everywhere except four points.
    std::set<std::pair<int, int>> not_red;
    for (int y = 128; y <= 135; ++y)
        for (int x = 128; x <= 135; ++x)
            if (at(bitmap, x, y) != red) {
                EXPECT_EQ(at(bitmap, x, y), captured);
                not_red.insert({x - 128, y - 128});
            }
    // Offsets 2 and 5 add up to 7, so the four points are symmetric in the 8-pixel block. Red also
    // covers the block's own grid line, since row 0 and column 0 are not in the set.
    EXPECT_EQ(not_red, (std::set<std::pair<int, int>>{{2, 2}, {5, 2}, {2, 5}, {5, 5}}));
}

TEST(LoupeZoom, FourAndSixteenTimesCentreTheirBlockAndFrameTheCentre) {
    struct Case {
        desktop::LoupeZoom zoom;
        int magnification, across, block, kept;
    };
    // Inside the red marker the captured color shows in a 2 x 2 square at
    // 4x, four single pixels at 8x and four 2 x 2 squares at 16x.
    const Case cases[] = {{desktop::LoupeZoom::x4, 4, 61, 244, 4},
                          {desktop::LoupeZoom::x8, 8, 31, 248, 4},
                          {desktop::LoupeZoom::x16, 16, 15, 240, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.magnification);
        const desktop::LoupeScale scale = desktop::loupe_scale(c.zoom);
        ASSERT_EQ(scale.magnification, c.magnification);
        ASSERT_EQ(scale.capture_size, c.across);
        // The number of captured pixels across is odd at each zoom, which leaves one pixel exactly
        // in the middle: 61 / 2 = 30, with 30 on either side.
        ASSERT_EQ(scale.capture_centre, c.across / 2);
        ASSERT_EQ(c.across * c.magnification, c.block);
        // R from the column, G from the row, B 50 so no pixel is black.
        desktop::ScreenCapture capture = desktop::black_capture(c.across, c.across);
        for (int row = 0; row < c.across; ++row)
            for (int column = 0; column < c.across; ++column) {
                uint8_t* p = capture.rgba.data() + (row * c.across + column) * 4;
                // The widest capture has 61 columns, and 60 x 4 = 240 still fits a byte.
                p[0] = static_cast<uint8_t>(column * 4);
                p[1] = static_cast<uint8_t>(row * 4);
                p[2] = 50;
            }
        const LoupeBitmap loupe = desktop::compose_loupe(capture, c.zoom);
        // A block smaller than the 248-pixel magnifier is centred in it: at 4x (248 - 244) / 2 = 2
        // puts its start at 10, at 16x it is 12, and at 8x it stays at 8.
        const int first = 8 + (248 - c.block) / 2;
        // Outside the block, inside the magnifier: the panel.
        if (first > 8) {
            EXPECT_EQ(at(loupe, 8, 130), panel_fill);
            EXPECT_EQ(at(loupe, first + c.block, 130), panel_fill);
        }
        // Block (column 2, row 3) in its true color away from the grid line.
        const int x = first + 2 * c.magnification + 1;
        const int y = first + 3 * c.magnification + 1;
        EXPECT_EQ(at(loupe, x, y), opaque(8, 12, 50));
        // The last captured pixel fills the block's last magnifier pixel.
        const int last = first + c.block - 1;
        EXPECT_EQ(at(loupe, last, last), opaque(static_cast<uint8_t>((c.across - 1) * 4),
                                                static_cast<uint8_t>((c.across - 1) * 4), 50));
        // The centre block: red at its corner, framed in white just outside.
        const int centre = first + scale.capture_centre * c.magnification;
        EXPECT_EQ(at(loupe, centre, centre), opaque(226, 74, 62));
        EXPECT_EQ(at(loupe, centre + c.magnification / 2, centre - 1), opaque(255, 255, 255));
        EXPECT_EQ(at(loupe, centre - 1, centre + c.magnification / 2), opaque(255, 255, 255));
        // The row is one below the block's top, because the frame leaves out its corners.
        EXPECT_EQ(at(loupe, centre + c.magnification, centre + 1), opaque(255, 255, 255));
        int kept = 0;
        const Bgra centre_color = opaque(static_cast<uint8_t>(scale.capture_centre * 4),
                                         static_cast<uint8_t>(scale.capture_centre * 4), 50);
        for (int dy = 0; dy < c.magnification; ++dy)
            for (int dx = 0; dx < c.magnification; ++dx)
                kept += at(loupe, centre + dx, centre + dy) == centre_color ? 1 : 0;
        EXPECT_EQ(kept, c.kept);
    }
    // Zooming past either end stays at that end. One step out and one back in returns to the
    // default, which is 8x.
    EXPECT_EQ(desktop::zoom_in(desktop::LoupeZoom::x16), desktop::LoupeZoom::x16);
    EXPECT_EQ(desktop::zoom_out(desktop::LoupeZoom::x4), desktop::LoupeZoom::x4);
    EXPECT_EQ(desktop::zoom_in(desktop::zoom_out(desktop::default_loupe_zoom)),
              desktop::LoupeZoom::x8);
}

TEST(LoupeSwatch, CentrePixelInsideAOnePixelBorder) {
    desktop::ScreenCapture capture = gradient_capture();  // centre (120, 120, 77)
    const LoupeBitmap bitmap = desktop::compose_loupe(capture);
    const Bgra border = opaque(60, 60, 60);
    // The swatch is 56 pixels wide and 16 high with its border, which leaves 54 x 14 for the
    // color. Two opposite inner corners and two points just outside fix its extent.
    for (int x = 8; x <= 63; ++x) {
        EXPECT_EQ(at(bitmap, x, 264), border) << x;
        EXPECT_EQ(at(bitmap, x, 279), border) << x;
    }
    for (int y = 264; y <= 279; ++y) {
        EXPECT_EQ(at(bitmap, 8, y), border) << y;
        EXPECT_EQ(at(bitmap, 63, y), border) << y;
    }
    EXPECT_EQ(at(bitmap, 9, 265), opaque(120, 120, 77));
    EXPECT_EQ(at(bitmap, 62, 278), opaque(120, 120, 77));
    EXPECT_EQ(at(bitmap, 64, 270), panel_fill);
    EXPECT_EQ(at(bitmap, 8, 263), panel_fill);
}

TEST(LoupeFont, GlyphDotsCellsAndClipping) {
    // "1" is columns 00 42 7F 40 00.
    const std::set<std::pair<int, int>> one = {{1, 1}, {1, 6}, {2, 0}, {2, 1}, {2, 2}, {2, 3},
                                               {2, 4}, {2, 5}, {2, 6}, {3, 6}};
    // Turns each glyph dot into a square of dot x dot pixels. With dots of 2 and origin (10, 20),
    // glyph dot (1, 1) covers x 12 to 13 and y 22 to 23.
    auto shifted = [&](int ox, int oy, int dot) {
        std::set<std::pair<int, int>> points;
        for (auto [x, y] : one)
            for (int by = 0; by < dot; ++by)
                for (int bx = 0; bx < dot; ++bx) points.insert({ox + x * dot + bx, oy + y * dot + by});
        return points;
    };
    {
        LoupeBitmap bitmap;
        desktop::loupe_draw_text(bitmap, "1", 10, 20, 1, 0x123456);
        EXPECT_EQ(drawn(bitmap), shifted(10, 20, 1));
        // The color argument is red, green, blue from the high byte down. Pixel (12, 20) is the
        // glyph's dot (2, 0).
        EXPECT_EQ(at(bitmap, 12, 20), opaque(0x12, 0x34, 0x56));
    }
    {
        LoupeBitmap bitmap;
        desktop::loupe_draw_text(bitmap, "1", 10, 20, 2, 0xFFFFFF);
        EXPECT_EQ(drawn(bitmap), shifted(10, 20, 2));
    }
    {
        // Characters without a glyph still take their 6-dot cell.
        LoupeBitmap bitmap;
        desktop::loupe_draw_text(bitmap, "q 1", 0, 0, 2, 0xFFFFFF);
        // Two cells of 6 dots at 2 pixels each come before the "1": 2 x 6 x 2 = 24.
        EXPECT_EQ(drawn(bitmap), shifted(24, 0, 2));
    }
    {
        // "|" is columns 00 7F 7F 00 00: at x 260 with dots of 2 only its
        // first column fits before x 264.
        LoupeBitmap bitmap;
        // The second column would start at x 264. Without clipping, its pixels would land at the
        // start of the next row in the flat buffer and appear at the left edge.
        desktop::loupe_draw_text(bitmap, "|", 260, 0, 2, 0xFFFFFF);
        std::set<std::pair<int, int>> expected;
        for (int y = 0; y < 14; ++y)
            for (int x = 262; x < 264; ++x) expected.insert({x, y});
        EXPECT_EQ(drawn(bitmap), expected);
    }
    // Upper-case letters use the lower-case glyphs; j, q and z have none.
    EXPECT_EQ(desktop::loupe_glyph('A'), desktop::loupe_glyph('a'));
    EXPECT_EQ(desktop::loupe_glyph('F'), desktop::loupe_glyph('f'));
    for (char c : {'j', 'q', 'z', 'J', ' ', '.', '\0'}) EXPECT_EQ(desktop::loupe_glyph(c), nullptr) << c;
}

TEST(LoupePutPixel, IgnoresPointsOutsideTheBitmap) {
    LoupeBitmap bitmap;
    // A plain index would not catch all of these: (264, 0) and (-1, 5) are valid offsets that
    // belong to a neighbouring row. Each coordinate has to be tested by itself.
    for (auto [x, y] : {std::pair{264, 0}, {0, 318}, {-1, 5}, {5, -1}, {1000, 1000}})
        desktop::loupe_put_pixel(bitmap, x, y, 1, 2, 3);
    EXPECT_TRUE(drawn(bitmap).empty());
    desktop::loupe_put_pixel(bitmap, 263, 317, 1, 2, 3);
    EXPECT_EQ(at(bitmap, 263, 317), (Bgra{1, 2, 3, 255}));
}

// The texts' pixels: everything a text draws on an empty bitmap is drawn in
// the composed loupe in that text's color.
void expect_text(const LoupeBitmap& loupe, const char* text, int x, int y, int dot, uint32_t color) {
    LoupeBitmap alone;
    desktop::loupe_draw_text(alone, text, x, y, dot, color);
    const auto points = drawn(alone);
    // An empty set would let the loop below pass without comparing anything.
    ASSERT_FALSE(points.empty());
    for (auto [px, py] : points)
        ASSERT_EQ(at(loupe, px, py), at(alone, px, py)) << text << " at " << px << ", " << py;
}

TEST(LoupeTexts, ReadoutOfTheCentrePixelAndTheTwoHints) {
    desktop::ScreenCapture capture = flat_capture(0, 0, 0);
    // Row 15, column 15 is the centre of the 31 x 31 capture. The rest is black, so a readout
    // taken from any other pixel would say #000000.
    uint8_t* centre = capture.rgba.data() + (15 * 31 + 15) * 4;
    centre[0] = 0x1A;
    centre[1] = 0x2B;
    centre[2] = 0xC0;
    const LoupeBitmap bitmap = desktop::compose_loupe(capture);
    expect_text(bitmap, "#1a2bc0", 72, 266, 2, 0xE6DED9);
    // Hints are centred by their length in 6-dot cells: 22 characters take 132 pixels and start at
    // (264 - 132) / 2 = 66, and the 27 of the next line start at 51.
    expect_text(bitmap, "click: pick + copy hex", 66, 286, 1, 0x98918C);
    expect_text(bitmap, "arrows: nudge | esc: cancel", 51, 300, 1, 0x98918C);
    // Hand-checked dots: the first column of "#" (0x14, rows 2 and 4) and
    // of "c" (0x38, rows 3 to 5), with the panel between them.
    EXPECT_EQ(at(bitmap, 72, 270), opaque(230, 222, 217));
    EXPECT_EQ(at(bitmap, 73, 275), opaque(230, 222, 217));
    EXPECT_EQ(at(bitmap, 72, 266), panel_fill);
    EXPECT_EQ(at(bitmap, 72, 272), panel_fill);
    EXPECT_EQ(at(bitmap, 66, 289), opaque(152, 145, 140));
    EXPECT_EQ(at(bitmap, 66, 291), opaque(152, 145, 140));
    EXPECT_EQ(at(bitmap, 66, 288), panel_fill);

    // A pick that does not copy (zedudoz pick without --copy) says only
    // "click: pick", centred: 11 cells of 6 dots from x 99.
    const LoupeBitmap pick_only = desktop::compose_loupe(capture, desktop::LoupeZoom::x8, false);
    expect_text(pick_only, "click: pick", 99, 286, 1, 0x98918C);
    // The longer hint starts at x 66 and has a dot in this row there, so plain panel up to 98
    // shows that it was not drawn.
    for (int x = 66; x < 99; ++x) EXPECT_EQ(at(pick_only, x, 289), panel_fill) << x;
}

TEST(LoupePremultiply, ScalesColorByAlpha) {
    LoupeBitmap bitmap = desktop::compose_loupe(flat_capture(200, 100, 50));
    // Works in place on the finished bitmap and drops the fraction: 205 x 230 / 255 = 184.9 gives
    // 184. Opaque pixels keep their color and transparent ones stay zero.
    desktop::premultiply_loupe(bitmap);
    EXPECT_EQ(at(bitmap, 0, 0), transparent);
    EXPECT_EQ(at(bitmap, 0, 159), (Bgra{184, 189, 198, 230}));  // 205, 210, 220 x 230 / 255
    EXPECT_EQ(at(bitmap, 1, 159), (Bgra{19, 22, 27, 247}));     // 20, 23, 28 x 247 / 255
    EXPECT_EQ(at(bitmap, 9, 9), opaque(200, 100, 50));
}

struct PlacementCase {
    const char* name;
    desktop::ScreenPoint cursor;
    desktop::ScreenRect monitor;
    desktop::ScreenPoint expected;
};

TEST(LoupePlacement, BesideTheCursorFlippedAndKeptOnItsMonitor) {
    const desktop::ScreenRect screen{0, 0, 1280, 1024};
    // The loupe sits 24 pixels right of and below the cursor. From x 992 it ends at 992 + 24 + 264
    // = 1280 and fits; from 993 it flips to 993 - 24 - 264 = 705. Downwards the limit is 682 + 24
    // + 318 = 1024. A flip that leaves the monitor is clamped to its edge: 200 - 288 = -88 becomes
    // 0.
    const PlacementCase cases[] = {
        {"beside the cursor", {100, 100}, screen, {124, 124}},
        {"right edge, still fits", {992, 100}, screen, {1016, 124}},
        {"right edge, flipped left", {993, 100}, screen, {705, 124}},
        {"bottom edge, still fits", {100, 682}, screen, {124, 706}},
        {"bottom edge, flipped up", {100, 683}, screen, {124, 341}},
        {"corner, flipped both ways", {1279, 1023}, screen, {991, 681}},
        {"top-left corner", {0, 0}, screen, {24, 24}},
        {"flipped past the left edge, clamped", {200, 200}, {0, 0, 400, 400}, {0, 0}},
        {"monitor narrower than the loupe", {50, 10}, {0, 0, 200, 1024}, {0, 34}},
        {"monitor left of the primary", {-100, 500}, {-1920, 0, 1920, 1080}, {-388, 524}},
        {"far left on that monitor", {-1900, 500}, {-1920, 0, 1920, 1080}, {-1876, 524}},
        {"monitor above the primary", {100, -50}, {0, -1080, 1920, 1080}, {124, -392}},
        {"second monitor to the right", {1300, 100}, {1280, 0, 1920, 1080}, {1324, 124}},
        {"right edge of the second monitor", {3190, 1070}, {1280, 0, 1920, 1080}, {2902, 728}},
    };
    for (const PlacementCase& c : cases)
        EXPECT_EQ(desktop::place_loupe(c.cursor, c.monitor), c.expected) << c.name;
}

}  // namespace

namespace {

TEST(MonitorAt, ContainingMonitorElseTheNearest) {
    // Rectangles are x, y, width, height, and the far edge is not part of them: x 1280 belongs to
    // the right monitor, not to the primary.
    const desktop::ScreenRect left{-1920, 0, 1920, 1080};
    const desktop::ScreenRect primary{0, 0, 1280, 1024};
    const desktop::ScreenRect right{1280, 0, 1920, 1080};
    const desktop::ScreenRect fallback{0, 0, 640, 480};
    const desktop::ScreenRect monitors[] = {left, primary, right};
    struct Case {
        desktop::ScreenPoint point;
        desktop::ScreenRect expected;
    };
    // For (1290, 1100) the right monitor's last row, 1079, is 21 pixels away, while the primary's
    // last row, 1023, is 77 away.
    const Case cases[] = {
        {{0, 0}, primary},       {{1279, 1023}, primary}, {{1280, 0}, right},
        {{-1, 500}, left},       {{3199, 1079}, right},
        {{100, 1050}, primary},  // below the primary, in the gap under it
        {{1290, 1100}, right},   // below both, nearer the right one
    };
    for (const Case& c : cases)
        EXPECT_EQ(desktop::monitor_at(c.point, monitors, fallback), c.expected)
            << c.point.x << ", " << c.point.y;
    EXPECT_EQ(desktop::monitor_at({5, 5}, {}, fallback), fallback);
    // A monitor without area contains no point and is not taken as the nearest one either, so the
    // result is the same as for an empty list.
    const desktop::ScreenRect empty[] = {{0, 0, 0, 0}};
    EXPECT_EQ(desktop::monitor_at({5, 5}, empty, fallback), fallback);
}

}  // namespace
