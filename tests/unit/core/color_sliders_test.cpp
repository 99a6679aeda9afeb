/*
 * Checks how slider rows are built from a color record and how moving a slider changes that
 * record. The early tests read gradients, labels, texts and positions out of build_sliders; the
 * later ones call set_channel and inspect the record's cached values. A table of per-format models
 * predicts what an edit should store and which color it gives, and a randomized test compares
 * set_channel with a plain set_rgb on that color. Records start from default_record, so hues,
 * alpha and the area marker have known values before a test changes them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "color/munsell.h"
#include "color/number_text.h"
#include "color/sliders.h"

namespace {

// Going through the default record matters for grays: set_rgb8 leaves the hues alone there, so
// record_with(120, 120, 120) still carries the hues of the default color. Alpha stays 1 and both
// area coordinates stay 0.5 until a test writes them.
ColorState record_with(uint8_t r, uint8_t g, uint8_t b) {
    ColorState s = ColorState::default_record();
    s.set_rgb8(r, g, b);
    return s;
}

// Pixels are four consecutive bytes, so pixel 18 starts at byte 72. The alpha byte is dropped, and
// tests that care about it read index i * 4 + 3 themselves. The index must stay within 0 to 143.
Rgb8 pixel(const GradientPixels& pixels, int i) {
    return {pixels[i * 4], pixels[i * 4 + 1], pixels[i * 4 + 2]};
}

bool same(const Rgb8& a, const Rgb8& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// Pixel i samples the track at t = i / 144, so the last pixel falls just short of the end stop:
// 143 / 144 * 255 = 253.2 becomes 253. The middle pixel gives 127.5, which truncates to 127 and
// would be 128 if it were rounded.
TEST(ColorSliders, Gradients) {
    const GradientPixels red = gradient_two({0, 0, 0, 1}, {1, 0, 0, 1});
    EXPECT_EQ(red[0], 0);
    EXPECT_EQ(red[143 * 4], 253);  // t = 143 / 144, truncated
    EXPECT_EQ(red[72 * 4], 127);
    EXPECT_EQ(red[143 * 4 + 3], 255);

    // Stop colors are on the 0 to 255 scale here, unlike the 0 to 1 colors passed to gradient_two.
    // The stop at 0.25 lands on pixel 36, and pixel 90 has t = 0.625, which is (0.625 - 0.25) /
    // 0.75 = 0.5 of the second segment.
    const GradientStop stops[] = {{0.0f, 0, 0, 0}, {0.25f, 200, 100, 0}, {1.0f, 200, 100, 255}};
    const GradientPixels g = gradient_from_stops(stops);
    EXPECT_TRUE(same(pixel(g, 0), {0, 0, 0}));
    EXPECT_TRUE(same(pixel(g, 18), {100, 50, 0}));    // halfway through the first segment
    EXPECT_TRUE(same(pixel(g, 36), {200, 100, 0}));   // exactly on the middle stop
    EXPECT_TRUE(same(pixel(g, 90), {200, 100, 127})); // t = 0.625: halfway through the second
    EXPECT_EQ(g[3], 255);

    // Coinciding stops give the first one's color instead of dividing by zero.
    const GradientStop step[] = {{0.0f, 10, 10, 10}, {0.5f, 10, 10, 10}, {0.5f, 250, 250, 250}, {1.0f, 250, 250, 250}};
    // Pixel 72 sits at exactly t = 0.5, where two stops meet, and takes the earlier one. Pixel 73
    // is already past both, so the hard edge has no blended pixel.
    const GradientPixels s = gradient_from_stops(step);
    EXPECT_EQ(s[72 * 4], 10);
    EXPECT_EQ(s[73 * 4], 250);

    // The color bytes are the plain color, not multiplied by alpha: pixel 0 is fully transparent
    // yet still holds 36, 156, 242.
    const GradientPixels a = alpha_gradient(36, 156, 242);
    EXPECT_TRUE(same(pixel(a, 0), {36, 156, 242}));
    EXPECT_EQ(a[3], 0);
    EXPECT_EQ(a[143 * 4 + 3], 253);
}

// Runs through the formats with one record and checks the label of each row, then branches on it:
// an empty label means a blank row, and "A" means the alpha row, whose position in the set depends
// on the format (row 1 for GRAY, row 2 for MUNSELL).
TEST(ColorSliders, LabelsAndEmptyRows) {
    struct Case {
        ColorFormat format;
        // Needs slider_count entries, with "" for rows that have no channel, because the loops
        // below index it without a size check.
        std::vector<const char*> labels;
    };
    const Case cases[] = {
        {ColorFormat::RGBA, {"R", "G", "B", "A"}},   {ColorFormat::HEX, {"R", "G", "B", "A"}},
        {ColorFormat::HSL, {"H", "S", "L", "A"}},    {ColorFormat::HSLA, {"H", "S", "L", "A"}},
        {ColorFormat::HSB, {"H", "S", "B", "A"}},    {ColorFormat::CMYK, {"C", "M", "Y", "K"}},
        {ColorFormat::HWB, {"H", "W", "B", "A"}},    {ColorFormat::OKLCH, {"L", "C", "H", "A"}},
        {ColorFormat::LAB, {"L", "a", "b", "A"}},    {ColorFormat::GRAY, {"G", "A", "", ""}},
        {ColorFormat::YUV, {"Y", "U", "V", "A"}},    {ColorFormat::YPBPR, {"Y", "Pb", "Pr", "A"}},
        {ColorFormat::XYZ, {"X", "Y", "Z", "A"}},    {ColorFormat::XYY, {"x", "y", "Y", "A"}},
        {ColorFormat::MUNSELL, {"V", "C", "A", ""}},
    };
    // Alpha 0.4 is 102 as a byte (0.4 * 255). The alpha row shows the byte in its text and knob
    // color, while its position keeps the unrounded 0.4.
    ColorState s = record_with(200, 40, 90);
    s.alpha = 0.4f;
    for (const Case& c : cases) {
        const SliderSet rows = build_sliders(c.format, s);
        for (int i = 0; i < slider_count; ++i) {
            const ChannelSlider& row = rows[i];
            EXPECT_EQ(row.label, c.labels[i]) << static_cast<int>(c.format) << " row " << i;
            // A blank row still has a full track: opaque pixels in one flat color. Its knob is
            // hidden through zero alpha, so code that draws rows can treat it like the others.
            if (row.label.empty()) {
                EXPECT_TRUE(row.text.empty());
                EXPECT_EQ(row.position, 0.0f);
                EXPECT_EQ(row.knob_color.a, 0.0f);
                for (int p = 0; p < slider_gradient_width; ++p) {
                    EXPECT_TRUE(same(pixel(row.pixels, p), {30, 30, 28}));
                    EXPECT_EQ(row.pixels[p * 4 + 3], 255);
                }
            } else if (row.label == "A") {
                EXPECT_EQ(row.text, "102");
                EXPECT_EQ(row.position, 0.4f);
                EXPECT_EQ(row.knob_color.a, 102 / 255.0f);
                EXPECT_EQ(row.pixels[143 * 4 + 3], 253);
            }
        }
        // Rows without a channel are inert.
        ColorState edited = s;
        for (int i = 0; i < slider_count; ++i)
            if (c.labels[i][0] == '\0') edited.set_channel(c.format, i, 0.9f);
        EXPECT_EQ(edited.current_rgba8().r, s.current_rgba8().r);
        EXPECT_EQ(edited.alpha, s.alpha);
    }
}

// Pins the unit and the number of decimals of each kind of value: degrees and percentages with two
// decimals, OKLCH chroma with three, RGB and gray as whole numbers.
TEST(ColorSliders, ValueTexts) {
    const ColorState s = ColorState::default_record();
    struct Case {
        ColorFormat format;
        int row;
        std::string text;
    };
    // The HSB texts can be literals because the default record is defined as 205, 0.85, 0.95.
    // Values that come out of a conversion are formatted from the cached field instead, so these
    // cases test the formatting and not the conversion.
    const Case cases[] = {
        {ColorFormat::RGBA, 1, "156"},
        {ColorFormat::HSB, 0, "205.00deg"},
        {ColorFormat::HSB, 1, "85.00%"},
        {ColorFormat::HSB, 2, "95.00%"},
        {ColorFormat::HSL, 2, format_fixed(s.hsl_l * 100.0f, 2) + "%"},
        {ColorFormat::CMYK, 3, format_fixed(s.cmyk_k * 100.0f, 2) + "%"},
        {ColorFormat::OKLCH, 1, format_fixed(s.oklch_c, 3)},
        {ColorFormat::OKLCH, 2, format_fixed(s.oklch_h, 2) + "deg"},
        {ColorFormat::LAB, 1, format_fixed(s.lab_a, 2)},
        {ColorFormat::GRAY, 0, std::to_string(gray_level(36 / 255.0f, 156 / 255.0f, 242 / 255.0f))},
        {ColorFormat::XYZ, 2, format_fixed(s.xyz_z, 2)},
        {ColorFormat::XYY, 2, format_fixed(s.xyy_lum, 2)},
        {ColorFormat::MUNSELL, 1, "30.00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(build_sliders(c.format, s)[c.row].text, c.text) << static_cast<int>(c.format) << " row " << c.row;
}

// The left end of each gradient is its first stop: the channel at its
// minimum with the other channels of the format held.
TEST(ColorSliders, GradientsStartAtTheChannelMinimum) {
    // The saturation edit puts exactly 0.6 in the HSL cache, while the other caches are refreshed
    // from the resulting color. The expected colors below therefore read the fields of s after the
    // edit, not the original bytes.
    ColorState s = record_with(180, 70, 40);
    s.set_channel(ColorFormat::HSL, 1, 0.6f);
    const double L = s.oklch_l, C = s.oklch_c, H = s.oklch_h;
    // The xyY tracks hold their other channels at fixed values (x 0.31, y 0.33, luminance 0.5) and
    // not at those of the record. The y track starts at 0.0001 because converting to XYZ divides
    // by y.
    const Xyz cx0 = xyy_to_xyz(0.0, 0.33, 0.5);
    const Xyz cy0 = xyy_to_xyz(0.31, 0.0001, 0.5);
    struct Case {
        ColorFormat format;
        int row;
        Rgb8 first;
    };
    // Not each row holds the record's own values. The HWB hue track starts at pure red whatever
    // the whiteness and blackness, the OKLCH hue track uses a chroma of at least 0.05 so that it
    // stays colored for grays, and the XYZ tracks hold the other channels at 0.3. For the Pb row,
    // luma is 0.5 and Pb is -0.5: red stays 0.5 and rounds to 128, green rises to about 0.672, and
    // blue falls below zero and ends as 0.
    const Case cases[] = {
        {ColorFormat::HSL, 1, to_rgb8(hsl_to_rgb(s.hsl_h, 0, s.hsl_l))},
        {ColorFormat::HSL, 2, {0, 0, 0}},
        {ColorFormat::HSB, 1, to_rgb8(hsv_to_rgb(s.hsv_h, 0, s.hsv_v))},
        {ColorFormat::CMYK, 0, to_rgb8(cmyk_to_rgb(0, s.cmyk_m, s.cmyk_y, s.cmyk_k))},
        {ColorFormat::CMYK, 3, to_rgb8(cmyk_to_rgb(s.cmyk_c, s.cmyk_m, s.cmyk_y, 0))},
        {ColorFormat::HWB, 0, {255, 0, 0}},
        {ColorFormat::HWB, 2, to_rgb8(hwb_to_rgb(s.hwb_h, s.hwb_w, 0))},
        {ColorFormat::OKLCH, 0, to_rgb8(oklch_to_rgb(0, C, H))},
        {ColorFormat::OKLCH, 1, to_rgb8(oklch_to_rgb(L, 0, H))},
        {ColorFormat::OKLCH, 2, to_rgb8(oklch_to_rgb(L, std::max(s.oklch_c, 0.05f), 0))},
        {ColorFormat::LAB, 0, to_rgb8(lab_to_rgb(0, s.lab_a, s.lab_b))},
        {ColorFormat::LAB, 1, to_rgb8(lab_to_rgb(s.lab_l, -128, s.lab_b))},
        {ColorFormat::LAB, 2, to_rgb8(lab_to_rgb(s.lab_l, s.lab_a, -128))},
        {ColorFormat::GRAY, 0, {0, 0, 0}},
        {ColorFormat::YPBPR, 1, {128, to_byte(0.5f + 0.344136f * 0.5f), 0}},
        {ColorFormat::XYZ, 0, to_rgb8(xyz_to_rgb(0, 0.3, 0.3))},
        {ColorFormat::XYZ, 2, to_rgb8(xyz_to_rgb(0.3, 0.3, 0))},
        {ColorFormat::XYY, 0, to_rgb8(xyz_to_rgb(cx0.x, cx0.y, cx0.z))},
        {ColorFormat::XYY, 1, to_rgb8(xyz_to_rgb(cy0.x, cy0.y, cy0.z))},
        {ColorFormat::MUNSELL, 0, {0, 0, 0}},
        {ColorFormat::MUNSELL, 1, to_rgb8(munsell_to_rgb(s.munsell_hue, s.munsell_value, 0))},
    };
    for (const Case& c : cases) {
        const Rgb8 got = pixel(build_sliders(c.format, s)[c.row].pixels, 0);
        EXPECT_TRUE(same(got, c.first)) << static_cast<int>(c.format) << " row " << c.row << ": " << int(got.r)
                                        << "," << int(got.g) << "," << int(got.b);
    }
    // The HSL lightness track passes through the fully saturated middle stop.
    const Rgb8 middle = pixel(build_sliders(ColorFormat::HSL, s)[2].pixels, 72);
    EXPECT_TRUE(same(middle, to_rgb8(hsl_to_rgb(s.hsl_h, s.hsl_s, 0.5f))));
}

// An RGB track varies its own channel and holds the other two, so green is 156 at the left end of
// the red track and blue is still 242 at its right end. The edit at the end shows that writing one
// channel leaves the other two bytes and alpha as they were.
TEST(ColorSliders, RgbRows) {
    ColorState s = record_with(36, 156, 242);
    s.alpha = 0.5f;
    const SliderSet rows = build_sliders(ColorFormat::RGBA, s);
    EXPECT_EQ(rows[0].pixels[0], 0);
    EXPECT_EQ(rows[0].pixels[143 * 4], 253);
    EXPECT_EQ(rows[0].pixels[1], 156);
    EXPECT_EQ(rows[0].pixels[143 * 4 + 2], 242);
    EXPECT_FLOAT_EQ(rows[2].position, 242 / 255.0f);
    EXPECT_EQ(rows[1].knob_color.g, 156 / 255.0f);

    s.set_channel(ColorFormat::RGBA, 0, 0.0f);
    const Rgba8 c = s.current_rgba8();
    EXPECT_EQ(c.r, 0);
    EXPECT_EQ(c.g, 156);
    EXPECT_EQ(c.b, 242);
    EXPECT_EQ(s.alpha, 0.5f);
}

// A slider at its right end must not wrap around to hue 0, so the HSL and HWB hues stop at
// 359.9999, which still prints as 360.00 with two decimals. The OKLCH hue has no such cap and is
// stored as 360.
TEST(ColorSliders, HueRowsCapAndKeepTheHue) {
    ColorState s = record_with(200, 40, 90);
    s.set_channel(ColorFormat::HSL, 0, 1.0f);
    EXPECT_EQ(s.hsl_h, 359.9999f);
    EXPECT_EQ(build_sliders(ColorFormat::HSL, s)[0].text, "360.00deg");
    s.set_channel(ColorFormat::OKLCH, 2, 1.0f);
    EXPECT_EQ(s.oklch_h, 360.0f);
    s.set_channel(ColorFormat::HWB, 0, 1.0f);
    EXPECT_EQ(s.hwb_h, 359.9999f);

    // A gray in HSB still shows its last hue at saturation 0.05.
    ColorState gray = record_with(10, 200, 30);
    // The hue has to be read before the record turns gray. set_rgb8 then drops the saturation to 0
    // but keeps this hue, about 126 degrees, and the hue row goes on showing it.
    const float hue = gray.hsv_h;
    gray.set_rgb8(90, 90, 90);
    const SliderSet rows = build_sliders(ColorFormat::HSB, gray);
    EXPECT_FLOAT_EQ(rows[0].position, hue / 360.0f);
    // Zero saturation would make the whole hue track one gray, so the row is drawn with 0.05
    // instead. At brightness 90 this gives a green of 90 against a red near 85, which is why the
    // two channels can be expected to differ.
    const Rgb8 knob = to_rgb8(hsv_to_rgb(hue, 0.05f, gray.hsv_v));
    EXPECT_EQ(rows[0].knob_color.r, knob.r / 255.0f);
    EXPECT_EQ(rows[0].knob_color.g, knob.g / 255.0f);
    EXPECT_NE(knob.r, knob.g);
    const Rgb8 first = pixel(rows[0].pixels, 0);
    const Rgb8 red_stop = to_rgb8(hsv_to_rgb(0.0f, 0.05f, gray.hsv_v));
    EXPECT_TRUE(same(first, red_stop));
}

// White has neither hue nor saturation, so the way back works only because an HSL edit leaves the
// HSL hue and saturation in the record. If set_channel refreshed them from the resulting color,
// lowering the lightness again would give a gray.
TEST(ColorSliders, HslThroughWhiteAndBack) {
    ColorState s = record_with(200, 40, 90);
    const Rgba8 before = s.current_rgba8();
    s.set_channel(ColorFormat::HSL, 2, 1.0f);
    const Rgba8 white = s.current_rgba8();
    EXPECT_EQ(white.r + white.g + white.b, 3 * 255);
    // At lightness 1 any saturation gives white, so the saturation track is white from end to end.
    const SliderSet rows = build_sliders(ColorFormat::HSL, s);
    for (int i : {0, 72, 143}) EXPECT_TRUE(same(pixel(rows[1].pixels, i), {255, 255, 255})) << i;

    // Restores the lightness of the starting color, (200 + 40) / 2 / 255 = 0.47, and expects the
    // starting bytes back exactly.
    s.set_channel(ColorFormat::HSL, 2, rgb_to_hsl(200 / 255.0f, 40 / 255.0f, 90 / 255.0f).l);
    const Rgba8 after = s.current_rgba8();
    EXPECT_EQ(after.r, before.r);
    EXPECT_EQ(after.g, before.g);
    EXPECT_EQ(after.b, before.b);
}

// A Lab or OKLCH edit may name a color that RGB cannot show. The edited cache keeps the requested
// numbers so the knob stays where it was dragged, while the other caches describe the color
// actually reached.
TEST(ColorSliders, OutOfGamutEditsKeepTheirValues) {
    ColorState s = record_with(120, 120, 120);
    s.set_channel(ColorFormat::LAB, 0, 0.5f);
    s.set_channel(ColorFormat::LAB, 1, 1.0f);
    EXPECT_EQ(s.lab_l, 50.0f);
    EXPECT_EQ(s.lab_a, 127.0f);
    const Rgb clamped = lab_to_rgb(50, 127, 0);
    const Rgb now = s.current_rgb();
    EXPECT_FLOAT_EQ(now.r, clamped.r);
    EXPECT_FLOAT_EQ(now.b, clamped.b);
    // These two are derived from the color in gamut, not from the requested Lab values.
    EXPECT_EQ(s.cmyk_m, rgb_to_cmyk(now.r, now.g, now.b).m);
    EXPECT_EQ(s.oklch_c, static_cast<float>(rgb_to_oklch(now.r, now.g, now.b).c));
    EXPECT_FLOAT_EQ(build_sliders(ColorFormat::LAB, s)[1].position, 1.0f);

    // The a row maps v to 255 * v - 128, so its ends are -128 and 127 and neutral lies at 128 /
    // 255, slightly right of the middle. That position is rounded as a float, hence the tolerance.
    s.set_channel(ColorFormat::LAB, 1, 0.0f);
    EXPECT_EQ(s.lab_a, -128.0f);
    s.set_channel(ColorFormat::LAB, 1, 128.0f / 255.0f);
    EXPECT_NEAR(s.lab_a, 0.0f, 1e-5f);

    // The OKLCH chroma row spans 0 to 0.37. Unlike the Lab edits, it also moves the x coordinate
    // of the color area, to the slider position itself.
    s.set_channel(ColorFormat::OKLCH, 1, 1.0f);
    EXPECT_EQ(s.oklch_c, 0.37f);
    EXPECT_EQ(build_sliders(ColorFormat::OKLCH, s)[1].position, 1.0f);
    EXPECT_TRUE(s.area_moved);
    EXPECT_EQ(s.area_x, 1.0f);
}

// Black has chromaticity 0, 0, and going from xyY to XYZ divides by y. An edit therefore raises y
// to at least 0.0001, and raises a held x as well, but a newly set x may be 0. The luminance edit
// below finds that stored 0 and floors it to 0.0001.
TEST(ColorSliders, XyyFloorsChromaticity) {
    ColorState s = record_with(0, 0, 0);
    EXPECT_EQ(s.xyy_y, 0.0);
    s.set_channel(ColorFormat::XYY, 1, 0.0f);
    EXPECT_EQ(s.xyy_y, 0.0001);
    EXPECT_EQ(s.xyy_x, 0.0001);
    s.set_channel(ColorFormat::XYY, 0, 0.0f);
    EXPECT_EQ(s.xyy_x, 0.0);  // a new x is stored as given
    s.set_channel(ColorFormat::XYY, 2, 0.5f);
    EXPECT_EQ(s.xyy_x, 0.0001);
    EXPECT_EQ(s.xyy_lum, 0.5);
    const Rgb c = s.current_rgb();
    EXPECT_TRUE(std::isfinite(c.r) && std::isfinite(c.g) && std::isfinite(c.b));
}

// Chroma stops at 30, and a chroma c converts back to an HSV saturation of c / 42. Pure red is
// therefore shown at the end of the track but keeps its saturation only until a Munsell edit,
// which turns it into 30 / 42 = 0.71.
TEST(ColorSliders, MunsellCapDesaturates) {
    ColorState s = record_with(255, 0, 0);
    SliderSet rows = build_sliders(ColorFormat::MUNSELL, s);
    EXPECT_EQ(rows[1].text, "30.00");
    EXPECT_EQ(rows[1].position, 1.0f);
    s.set_channel(ColorFormat::MUNSELL, 0, 0.8f);
    const Rgb c = s.current_rgb();
    EXPECT_FLOAT_EQ(rgb_to_hsv(c.r, c.g, c.b).s, 30.0f / 42.0f);
    EXPECT_EQ(s.munsell_chroma, 30.0f);
    EXPECT_EQ(s.munsell_value, 8.0f);
    rows = build_sliders(ColorFormat::MUNSELL, s);
    EXPECT_EQ(rows[1].text, "30.00");
    // Chroma becomes 0.4 * 30 = 12.
    s.set_channel(ColorFormat::MUNSELL, 3, 0.4f);  // no fourth row: sets chroma
    EXPECT_EQ(s.munsell_chroma, 12.0f);
}

// For these formats the tracks are the same whatever the color is; only the knob positions depend
// on the record. The comparison covers the three channel rows and leaves out alpha.
TEST(ColorSliders, FixedTracksIgnoreTheColor) {
    const ColorState a = record_with(250, 10, 10);
    const ColorState b = record_with(10, 40, 240);
    for (ColorFormat f : {ColorFormat::YUV, ColorFormat::YPBPR, ColorFormat::XYZ, ColorFormat::XYY}) {
        const SliderSet ra = build_sliders(f, a);
        const SliderSet rb = build_sliders(f, b);
        for (int row = 0; row < 3; ++row) EXPECT_EQ(ra[row].pixels, rb[row].pixels) << static_cast<int>(f);
        EXPECT_NE(ra[1].position, rb[1].position);
    }
    // The U track starts at U = -0.436 with luma 0.5 and V = 0, which leaves red at 0.5, or 128.
    // Blue does not depend on V, so the knob of the V row has a blue of 128 too.
    const SliderSet yuv = build_sliders(ColorFormat::YUV, a);
    EXPECT_TRUE(same(pixel(yuv[1].pixels, 0), {128, to_byte(0.5f + 0.394f * 0.436f), to_byte(0.5f - 2.032f * 0.436f)}));
    EXPECT_EQ(yuv[2].knob_color.b, 128 / 255.0f);
}

// The cache of each edited format, how a row's position maps to its values,
// and the color those values give before set_rgb clamps it.
struct FormatModel {
    ColorFormat format;
    int rows;  // channel rows, alpha excluded
    // This vector, the one from edited and the one color takes must list the channels in the same
    // order, since the test compares the first two element by element and passes the result to the
    // third.
    std::vector<double> (*cache)(const ColorState&);
    // Takes the record before the edit, the row and the slider position, and returns the whole
    // cache expected afterwards: the moved channel mapped to its range and the others as they
    // were.
    std::vector<double> (*edited)(const ColorState&, int, float);
    Rgb (*color)(const std::vector<double>&);
};

// Position 0.5 gives 180 and position 1 gives 359.9999 instead of 360, matching the cap on the
// HSL, HSB and HWB hue rows.
float capped_hue(float v) { return std::min(360.0f * v, 359.9999f); }

// The lambdas capture nothing, which lets them convert to plain function pointers. Results are
// compared exactly, so the arithmetic has to be done in the same precision as the code under test:
// float for most formats, double for XYZ and xyY. RGBA, HEX, HSLA and GRAY have no entry and are
// not covered by the randomized test.
const FormatModel models[] = {
    {ColorFormat::HSL, 3, [](const ColorState& s) { return std::vector<double>{s.hsl_h, s.hsl_s, s.hsl_l}; },
     [](const ColorState& s, int i, float v) {
         return std::vector<double>{i == 0 ? capped_hue(v) : s.hsl_h, i == 1 ? v : s.hsl_s, i == 2 ? v : s.hsl_l};
     },
     [](const std::vector<double>& c) { return hsl_to_rgb(float(c[0]), float(c[1]), float(c[2])); }},
    {ColorFormat::HSB, 3, [](const ColorState& s) { return std::vector<double>{s.hsv_h, s.hsv_s, s.hsv_v}; },
     [](const ColorState& s, int i, float v) {
         return std::vector<double>{i == 0 ? capped_hue(v) : s.hsv_h, i == 1 ? v : s.hsv_s, i == 2 ? v : s.hsv_v};
     },
     [](const std::vector<double>& c) { return hsv_to_rgb(float(c[0]), float(c[1]), float(c[2])); }},
    {ColorFormat::CMYK, 4,
     [](const ColorState& s) { return std::vector<double>{s.cmyk_c, s.cmyk_m, s.cmyk_y, s.cmyk_k}; },
     [](const ColorState& s, int i, float v) {
         // CMYK has four channel rows, so row 3 is K here and not alpha.
         return std::vector<double>{i == 0 ? v : s.cmyk_c, i == 1 ? v : s.cmyk_m, i == 2 ? v : s.cmyk_y,
                                    i == 3 ? v : s.cmyk_k};
     },
     [](const std::vector<double>& c) { return cmyk_to_rgb(float(c[0]), float(c[1]), float(c[2]), float(c[3])); }},
    {ColorFormat::HWB, 3, [](const ColorState& s) { return std::vector<double>{s.hwb_h, s.hwb_w, s.hwb_b}; },
     [](const ColorState& s, int i, float v) {
         return std::vector<double>{i == 0 ? capped_hue(v) : s.hwb_h, i == 1 ? v : s.hwb_w, i == 2 ? v : s.hwb_b};
     },
     [](const std::vector<double>& c) { return hwb_to_rgb(float(c[0]), float(c[1]), float(c[2])); }},
    {ColorFormat::OKLCH, 3,
     [](const ColorState& s) { return std::vector<double>{s.oklch_l, s.oklch_c, s.oklch_h}; },
     [](const ColorState& s, int i, float v) {
         // Chroma runs from 0 to 0.37, and the hue goes up to a full 360 without the cap used for
         // the other hue rows.
         return std::vector<double>{i == 0 ? v : s.oklch_l, i == 1 ? 0.37f * v : s.oklch_c,
                                    i == 2 ? 360.0f * v : s.oklch_h};
     },
     [](const std::vector<double>& c) { return oklch_to_rgb(c[0], c[1], c[2]); }},
    {ColorFormat::LAB, 3, [](const ColorState& s) { return std::vector<double>{s.lab_l, s.lab_a, s.lab_b}; },
     [](const ColorState& s, int i, float v) {
         // Lightness spans 0 to 100, while a and b span -128 to 127, so position 0.5 gives -0.5
         // and not 0.
         return std::vector<double>{i == 0 ? 100.0f * v : s.lab_l, i == 1 ? 255.0f * v - 128.0f : s.lab_a,
                                    i == 2 ? 255.0f * v - 128.0f : s.lab_b};
     },
     [](const std::vector<double>& c) { return lab_to_rgb(c[0], c[1], c[2]); }},
    {ColorFormat::YUV, 3, [](const ColorState& s) { return std::vector<double>{s.yuv_y, s.yuv_u, s.yuv_v}; },
     [](const ColorState& s, int i, float v) {
         // The U and V ranges are symmetric around 0: 0.872 is twice 0.436 and 1.23 is twice
         // 0.615, so position 0.5 is neutral for both.
         return std::vector<double>{i == 0 ? v : s.yuv_y, i == 1 ? 0.872f * v - 0.436f : s.yuv_u,
                                    i == 2 ? 1.23f * v - 0.615f : s.yuv_v};
     },
     [](const std::vector<double>& c) { return yuv_to_rgb(float(c[0]), float(c[1]), float(c[2])); }},
    {ColorFormat::YPBPR, 3,
     [](const ColorState& s) { return std::vector<double>{s.ypbpr_y, s.ypbpr_pb, s.ypbpr_pr}; },
     [](const ColorState& s, int i, float v) {
         // Pb and Pr run from -0.5 to 0.5, with neutral at the middle of the track.
         return std::vector<double>{i == 0 ? v : s.ypbpr_y, i == 1 ? v - 0.5f : s.ypbpr_pb,
                                    i == 2 ? v - 0.5f : s.ypbpr_pr};
     },
     [](const std::vector<double>& c) { return ypbpr_to_rgb(float(c[0]), float(c[1]), float(c[2])); }},
    {ColorFormat::XYZ, 3, [](const ColorState& s) { return std::vector<double>{s.xyz_x, s.xyz_y, s.xyz_z}; },
     [](const ColorState& s, int i, float v) {
         // The XYZ cache is double, so the position is widened first and scaled in double. X ends
         // at 0.9505 and Z at 1.08883, so the three right ends together make the white point.
         const double w = v;
         return std::vector<double>{i == 0 ? 0.9505 * w : s.xyz_x, i == 1 ? w : s.xyz_y,
                                    i == 2 ? 1.08883 * w : s.xyz_z};
     },
     [](const std::vector<double>& c) { return xyz_to_rgb(c[0], c[1], c[2]); }},
    {ColorFormat::XYY, 3, [](const ColorState& s) { return std::vector<double>{s.xyy_x, s.xyy_y, s.xyy_lum}; },
     [](const ColorState& s, int i, float v) {
         const double w = v;
         // A new x is stored as given while a held x is floored. The floor on y applies in both
         // cases because y is the divisor in the conversion.
         const double x = i == 0 ? w : std::max(s.xyy_x, 0.0001);
         const double y = std::max(i == 1 ? w : s.xyy_y, 0.0001);
         return std::vector<double>{x, y, i == 2 ? w : s.xyy_lum};
     },
     [](const std::vector<double>& c) {
         const Xyz xyz = xyy_to_xyz(c[0], c[1], c[2]);
         return xyz_to_rgb(xyz.x, xyz.y, xyz.z);
     }},
    {ColorFormat::MUNSELL, 2,
     [](const ColorState& s) { return std::vector<double>{s.munsell_hue, s.munsell_value, s.munsell_chroma}; },
     [](const ColorState& s, int i, float v) {
         // The Munsell hue has no slider, so row 0 is value and row 1 is chroma, one place off
         // from their index in the vector. Position 0.5 gives value 5 and chroma 15.
         return std::vector<double>{s.munsell_hue, i == 0 ? 10.0f * v : s.munsell_value,
                                    i == 1 ? 30.0f * v : s.munsell_chroma};
     },
     [](const std::vector<double>& c) { return munsell_to_rgb(float(c[0]), float(c[1]), float(c[2])); }},
};

// Every number and flag of the record, in field order.
std::vector<double> all_fields(const ColorState& s) {
    // Floats widen to double without loss and flags become 0 or 1, so comparing two of these
    // vectors is an exact comparison. A field added to the record takes part only once it is
    // listed here.
    return {s.chart_x, s.chart_y, s.cmyk_c, s.cmyk_m, s.cmyk_y, s.cmyk_k, s.area_x, s.area_y,
            s.xyz_x, s.xyz_y, s.xyz_z, s.xyy_x, s.xyy_y, s.xyy_lum, s.hsv_h, s.hsv_s, s.hsv_v,
            s.alpha, s.kept_hsl_saturation, s.lab_l, s.lab_a, s.lab_b, s.oklch_l, s.oklch_c,
            s.oklch_h, s.hsl_h, s.hsl_s, s.hsl_l, s.hwb_h, s.hwb_w, s.hwb_b, s.yuv_y, s.yuv_u,
            s.yuv_v, s.ypbpr_y, s.ypbpr_pb, s.ypbpr_pr, s.munsell_hue, s.munsell_value,
            s.munsell_chroma, double(s.keep[0]), double(s.keep[1]), double(s.keep[2]),
            double(s.keep[3]), double(s.keep[4]), double(s.keep[5]), double(s.keep[6]),
            double(s.keep[7]), double(s.keep[8]), double(s.keep[9]), double(s.keep[10]),
            double(s.keep_hsv)};
}

// Copies the edited format's cache and the area marker from one record to another.
void copy_edited_parts(const FormatModel& model, const ColorState& from, ColorState& to) {
    // Each format with an entry in the model table needs a case here; with the default branch only
    // the area marker would be copied and the comparison would fail on the edited cache.
    switch (model.format) {
        case ColorFormat::HSL: to.hsl_h = from.hsl_h, to.hsl_s = from.hsl_s, to.hsl_l = from.hsl_l; break;
        case ColorFormat::HSB: to.hsv_h = from.hsv_h, to.hsv_s = from.hsv_s, to.hsv_v = from.hsv_v; break;
        case ColorFormat::CMYK:
            to.cmyk_c = from.cmyk_c, to.cmyk_m = from.cmyk_m, to.cmyk_y = from.cmyk_y, to.cmyk_k = from.cmyk_k;
            break;
        case ColorFormat::HWB: to.hwb_h = from.hwb_h, to.hwb_w = from.hwb_w, to.hwb_b = from.hwb_b; break;
        case ColorFormat::OKLCH: to.oklch_l = from.oklch_l, to.oklch_c = from.oklch_c, to.oklch_h = from.oklch_h; break;
        case ColorFormat::LAB: to.lab_l = from.lab_l, to.lab_a = from.lab_a, to.lab_b = from.lab_b; break;
        case ColorFormat::YUV: to.yuv_y = from.yuv_y, to.yuv_u = from.yuv_u, to.yuv_v = from.yuv_v; break;
        case ColorFormat::YPBPR: to.ypbpr_y = from.ypbpr_y, to.ypbpr_pb = from.ypbpr_pb, to.ypbpr_pr = from.ypbpr_pr; break;
        case ColorFormat::XYZ: to.xyz_x = from.xyz_x, to.xyz_y = from.xyz_y, to.xyz_z = from.xyz_z; break;
        case ColorFormat::XYY: to.xyy_x = from.xyy_x, to.xyy_y = from.xyy_y, to.xyy_lum = from.xyy_lum; break;
        case ColorFormat::MUNSELL:
            to.munsell_hue = from.munsell_hue, to.munsell_value = from.munsell_value,
            to.munsell_chroma = from.munsell_chroma;
            break;
        default: break;
    }
    // A plain set_rgb does not move the marker, so it is copied too and left out of the
    // comparison. AreaCoordinatesFollowTheirChannels checks it separately.
    to.area_x = from.area_x;
    to.area_y = from.area_y;
    to.area_moved = from.area_moved;
}

// States the contract of set_channel: the edited format keeps exactly the values that were set,
// and the rest of the record ends up as if set_rgb had been called on the old record with the
// clamped color. The check runs for each modeled row on 300 random colors.
TEST(ColorSliders, EditProtocolOverRandomColors) {
    // The fixed seed makes a failure repeatable with the same toolchain. The order in which the
    // three byte(rng) arguments are evaluated is unspecified, so another compiler may test other
    // colors.
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int trial = 0; trial < 300; ++trial) {
        ColorState before = record_with(byte(rng), byte(rng), byte(rng));
        // Start from an edited state now and then, so kept values are in play.
        if (trial % 3 == 0) before.set_channel(ColorFormat::HSL, 2, unit(rng));
        for (const FormatModel& model : models) {
            for (int i = 0; i < model.rows; ++i) {
                // One trial in ten uses the ends of the track, since random positions would hardly
                // hit them: trial 0 gives 0, trial 10 gives 1, trial 20 gives 0 again.
                const float v = trial % 10 == 0 ? float(trial / 10 % 2) : unit(rng);
                ColorState after = before;
                after.set_channel(model.format, i, v);

                const std::vector<double> expected_cache = model.edited(before, i, v);
                ASSERT_EQ(model.cache(after), expected_cache) << static_cast<int>(model.format) << " row " << i;

                const Rgb c = model.color(expected_cache);
                // Has to start from the same earlier record and not from a default one, because
                // set_rgb leaves hues and the kept saturation unchanged for grays and they must
                // carry over equally on both sides.
                ColorState reference = before;
                reference.set_rgb(std::clamp(c.r, 0.0f, 1.0f), std::clamp(c.g, 0.0f, 1.0f),
                                  std::clamp(c.b, 0.0f, 1.0f));
                copy_edited_parts(model, after, reference);
                ASSERT_EQ(all_fields(after), all_fields(reference)) << static_cast<int>(model.format) << " row " << i;
            }
        }
    }
}

// Some rows also move the marker of the color area, each along one axis, and the other coordinate
// must stay at its default 0.5. HWB blackness runs against its axis: position 0.3 puts y at 1 -
// 0.3 = 0.7.
TEST(ColorSliders, AreaCoordinatesFollowTheirChannels) {
    struct Case {
        ColorFormat format;
        int row;
        bool moves_x;
        float expected;
    };
    const Case cases[] = {
        {ColorFormat::CMYK, 0, true, 0.3f},  {ColorFormat::CMYK, 1, false, 0.3f}, {ColorFormat::HWB, 1, true, 0.3f},
        {ColorFormat::HWB, 2, false, 0.7f},  {ColorFormat::OKLCH, 1, true, 0.3f}, {ColorFormat::OKLCH, 2, false, 0.3f},
        {ColorFormat::YUV, 1, true, 0.3f},   {ColorFormat::YUV, 2, false, 0.3f},  {ColorFormat::YPBPR, 1, true, 0.3f},
        {ColorFormat::YPBPR, 2, false, 0.3f},
    };
    for (const Case& c : cases) {
        ColorState s = record_with(100, 150, 200);
        s.set_channel(c.format, c.row, 0.3f);
        EXPECT_TRUE(s.area_moved) << static_cast<int>(c.format) << " row " << c.row;
        EXPECT_EQ(c.moves_x ? s.area_x : s.area_y, c.expected) << static_cast<int>(c.format) << " row " << c.row;
        EXPECT_EQ(c.moves_x ? s.area_y : s.area_x, 0.5f);
    }
    // These edits go to one record in turn and none of them may set the flag. The saturation check
    // after them shows that the last edit did take effect.
    ColorState s = record_with(100, 150, 200);
    for (int row : {2, 3}) s.set_channel(ColorFormat::CMYK, row, 0.3f);
    s.set_channel(ColorFormat::LAB, 1, 0.3f);
    s.set_channel(ColorFormat::HSB, 1, 0.3f);
    EXPECT_FALSE(s.area_moved);
    EXPECT_EQ(s.hsv_s, 0.3f);
}

// Feeding a row's own position back through set_channel must not visibly change the color. This
// holds only where the conversion can be undone, so the filters below skip colors for which it
// cannot.
TEST(ColorSliders, OwnPositionLeavesTheColor) {
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int trial = 0; trial < 400; ++trial) {
        const int level = byte(rng);
        // Every eighth trial is a gray. Random triples rarely have three equal channels, and the
        // GRAY format is tested on grays alone.
        const ColorState s = trial % 8 == 0 ? record_with(level, level, level)
                                            : record_with(byte(rng), byte(rng), byte(rng));
        const Rgb rgb = s.current_rgb();
        // Needed only by the filters. The Munsell limit of 0.7 lies just under 30 / 42 = 0.714,
        // the strongest saturation that chroma 30 can express.
        const Hsv hsv = rgb_to_hsv(rgb.r, rgb.g, rgb.b);
        const Xyz xyz = rgb_to_xyz(rgb.r, rgb.g, rgb.b);
        for (int f = 0; f < color_format_count; ++f) {
            const auto format = static_cast<ColorFormat>(f);
            // Munsell chroma stops at 30, which desaturates stronger colors.
            if (format == ColorFormat::MUNSELL && hsv.s > 0.7f) continue;
            // The Lab inverse's linear segment for X and Z does not undo the forward one.
            // Only a gray is unchanged by the GRAY row.
            if (format == ColorFormat::GRAY && hsv.s > 0.0f) continue;
            if (format == ColorFormat::LAB && (xyz.x / 0.95047 <= 0.009 || xyz.z / 1.08883 <= 0.009)) continue;
            const SliderSet rows = build_sliders(format, s);
            for (int i = 0; i < slider_count; ++i) {
                if (rows[i].label.empty() || rows[i].label == "A") continue;
                // A fresh copy for each row keeps rounding errors from adding up from one edit to
                // the next.
                ColorState edited = s;
                edited.set_channel(format, i, std::clamp(rows[i].position, 0.0f, 1.0f));
                const Rgb8 a = s.current_rgb8();
                const Rgb8 b = edited.current_rgb8();
                // The bytes are promoted to int before the subtraction, so 10 - 12 is -2 and not
                // 254. One step of difference is allowed for rounding on the way through the
                // format.
                EXPECT_LE(std::abs(a.r - b.r), 1) << f << " row " << i;
                EXPECT_LE(std::abs(a.g - b.g), 1) << f << " row " << i;
                EXPECT_LE(std::abs(a.b - b.b), 1) << f << " row " << i;
            }
        }
    }
}

}  // namespace
