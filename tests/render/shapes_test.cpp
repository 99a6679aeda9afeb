#include <algorithm>
#include <cmath>
#include <optional>
#include <ostream>
#include <vector>

#include "render_window.h"

namespace {

const Rgba white{1, 1, 1, 1};
const Rgba black{0, 0, 0, 1};

// Signed distance from a point to a rounded rectangle, in the same units.
float rounded_box_distance(float px, float py, float x, float y, float w, float h, float r) {
    const float qx = std::fabs(px - (x + w / 2)) - (w / 2 - r);
    const float qy = std::fabs(py - (y + h / 2)) - (h / 2 - r);
    const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - r;
}

struct RadiusCase {
    const char* name;
    float scale;
    Rect rect;
    float radius;
    float expected_radius;  // after limiting to half the shorter side
};
void PrintTo(const RadiusCase& c, std::ostream* os) { *os << c.name; }

class ShapeRadiusTest : public RenderTest, public ::testing::WithParamInterface<RadiusCase> {};

// Pixels whose centre lies clearly inside the expected outline are fully
// covered, those clearly outside untouched; only the one-pixel edge may blend.
TEST_P(ShapeRadiusTest, CoversExactlyTheRoundedBox) {
    const RadiusCase& c = GetParam();
    DrawState state = begin_frame(c.scale);
    fill_round_rect(state, c.rect, c.radius, white);
    const Pixels pixels = finish_frame();

    const float k = c.scale;
    const float x = c.rect.x * k, y = c.rect.y * k, w = c.rect.w * k, h = c.rect.h * k;
    const float r = c.expected_radius * k;
    int checked = 0;
    for (int py = static_cast<int>(y) - 3; py < static_cast<int>(y + h) + 3; ++py) {
        for (int px = static_cast<int>(x) - 3; px < static_cast<int>(x + w) + 3; ++px) {
            const float d = rounded_box_distance(px + 0.5f, py + 0.5f, x, y, w, h, r);
            const int v = pixels.value(px, py);
            if (d < -0.75f) {
                ASSERT_GE(v, 250) << "inside pixel " << px << "," << py;
                ++checked;
            } else if (d > 0.75f) {
                ASSERT_LE(v, 5) << "outside pixel " << px << "," << py;
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ShapeRadiusTest,
    ::testing::Values(RadiusCase{"square_radius_50_is_circle", 1, {10, 10, 20, 20}, 50, 10},
                      RadiusCase{"circle_at_scale_3", 3, {10, 10, 20, 20}, 50, 10},
                      RadiusCase{"bar_becomes_pill", 1, {10, 40, 192, 5}, 2.5f, 2.5f},
                      RadiusCase{"radius_0_square_corners", 2, {10, 10, 30, 30}, 0, 0},
                      RadiusCase{"plain_rounded_rect", 2, {20, 20, 120, 60}, 12, 12}),
    [](const auto& info) { return std::string(info.param.name); });

class HairlineTest : public RenderTest, public ::testing::WithParamInterface<float> {};

TEST_P(HairlineTest, IsOnePhysicalPixelWide) {
    const float k = GetParam();
    DrawState state = begin_frame(k);
    hairline_round_rect(state, {10, 10, 40, 30}, 4, white);
    const Pixels pixels = finish_frame();

    // Across the middle row exactly two pixels are lit: the left and the
    // right side of the outline, at the rectangle's outermost pixels.
    const int row = static_cast<int>(25 * k);
    std::vector<int> lit;
    for (int x = 0; x < pixels.width; ++x)
        if (pixels.value(x, row) > 8) lit.push_back(x);
    ASSERT_EQ(lit.size(), 2u);
    EXPECT_EQ(lit[0], static_cast<int>(10 * k));
    EXPECT_EQ(lit[1], static_cast<int>(50 * k) - 1);
    EXPECT_GE(pixels.value(lit[0], row), 250);
    EXPECT_GE(pixels.value(lit[1], row), 250);

    // Down the middle column: the top and bottom sides.
    const int column = static_cast<int>(30 * k);
    std::vector<int> lit_rows;
    for (int y = 0; y < pixels.height; ++y)
        if (pixels.value(column, y) > 8) lit_rows.push_back(y);
    ASSERT_EQ(lit_rows.size(), 2u);
    EXPECT_EQ(lit_rows[0], static_cast<int>(10 * k));
    EXPECT_EQ(lit_rows[1], static_cast<int>(40 * k) - 1);
}

INSTANTIATE_TEST_SUITE_P(Shapes, HairlineTest, ::testing::Values(1.0f, 2.0f, 1.5f));

TEST_F(RenderTest, ThinStrokeStillDrawsOnePixel) {
    DrawState state = begin_frame(1);
    stroke_round_rect(state, {10, 10, 40, 30}, 0, 0.1f, white);
    const Pixels pixels = finish_frame();
    EXPECT_GE(pixels.value(10, 25), 250);
    EXPECT_LE(pixels.value(11, 25), 5);
    EXPECT_LE(pixels.value(9, 25), 5);
}

struct CheckerCase {
    const char* name;
    float scale;
    Rgba color;
    float cell;
    shell::Color8 even;  // top-left cell and every cell with an even index sum
    shell::Color8 odd;
};
void PrintTo(const CheckerCase& c, std::ostream* os) { *os << c.name; }

class CheckerTest : public RenderTest, public ::testing::WithParamInterface<CheckerCase> {};

// Drawn over blue: whatever the color's alpha, a checkered shape is opaque.
TEST_P(CheckerTest, CellsAreWhiteAndGrayUnderTheColor) {
    const CheckerCase& c = GetParam();
    DrawState state = begin_frame(c.scale, {0, 0, 255, 255});
    const Rect rect{8, 8, 32, 32};
    checker_round_rect(state, rect, 0, c.cell, c.color);
    const Pixels pixels = finish_frame();

    const float cell_px = c.cell * c.scale;
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 4; ++i) {
            const int px = static_cast<int>(rect.x * c.scale + (i + 0.5f) * cell_px);
            const int py = static_cast<int>(rect.y * c.scale + (j + 0.5f) * cell_px);
            const shell::Color8 want = (i + j) % 2 == 0 ? c.even : c.odd;
            const shell::Color8 got = pixels.at(px, py);
            EXPECT_NEAR(got.r, want.r, 2) << "cell " << i << "," << j;
            EXPECT_NEAR(got.g, want.g, 2) << "cell " << i << "," << j;
            EXPECT_NEAR(got.b, want.b, 2) << "cell " << i << "," << j;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, CheckerTest,
    ::testing::Values(
        CheckerCase{"transparent_shows_bare_board", 1, {1, 0, 0, 0}, 4, {255, 255, 255, 255},
                    {194, 194, 194, 255}},
        CheckerCase{"cells_in_physical_pixels_at_scale_2", 2, {0, 0, 0, 0}, 4,
                    {255, 255, 255, 255}, {194, 194, 194, 255}},
        CheckerCase{"half_red_over_cells", 1, {1, 0, 0, 0.5f}, 4, {255, 128, 128, 255},
                    {224, 97, 97, 255}},
        CheckerCase{"opaque_color_hides_board", 1, {0, 1, 0, 1}, 4, {0, 255, 0, 255},
                    {0, 255, 0, 255}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RenderTest, TransparentColorWithoutCheckerDrawsNothing) {
    DrawState state = begin_frame(1, {0, 0, 255, 255});
    checker_round_rect(state, {8, 8, 32, 32}, 0, 0, Rgba{1, 0, 0, 0});
    const Pixels pixels = finish_frame();
    const shell::Color8 got = pixels.at(20, 20);
    EXPECT_EQ(got.r, 0);
    EXPECT_EQ(got.b, 255);
}

struct SegmentCase {
    const char* name;
    float x0, y0, x1, y1;
    Rect covered;  // design units
};
void PrintTo(const SegmentCase& c, std::ostream* os) { *os << c.name; }

class SegmentTest : public RenderTest, public ::testing::WithParamInterface<SegmentCase> {};

// Scale 4 puts every covered edge on a pixel boundary, so the pixels just
// outside stay untouched and those just inside are lit (nearly fully at the
// tip of a round cap, whose centre row lies half a pixel off its axis).
TEST_P(SegmentTest, RoundCapsReachHalfTheWidthBeyondTheEnds) {
    const SegmentCase& c = GetParam();
    constexpr float k = 4;
    DrawState state = begin_frame(k);
    draw_segment(state, c.x0, c.y0, c.x1, c.y1, 2, white);
    const Pixels pixels = finish_frame();

    const int left = static_cast<int>(c.covered.x * k);
    const int right = static_cast<int>((c.covered.x + c.covered.w) * k);  // exclusive
    const int top = static_cast<int>(c.covered.y * k);
    const int bottom = static_cast<int>((c.covered.y + c.covered.h) * k);
    const int mid_x = (left + right) / 2;
    const int mid_y = (top + bottom) / 2;
    EXPECT_GE(pixels.value(left, mid_y), 200);
    EXPECT_GE(pixels.value(right - 1, mid_y), 200);
    EXPECT_LE(pixels.value(left - 1, mid_y), 5);
    EXPECT_LE(pixels.value(right, mid_y), 5);
    EXPECT_GE(pixels.value(mid_x, top), 200);
    EXPECT_GE(pixels.value(mid_x, bottom - 1), 200);
    EXPECT_LE(pixels.value(mid_x, top - 1), 5);
    EXPECT_LE(pixels.value(mid_x, bottom), 5);
    // Round, not square, caps: the corners of the covered box stay dark.
    EXPECT_LE(pixels.value(left, top), 5);
    EXPECT_LE(pixels.value(right - 1, bottom - 1), 5);
}

// The segment from (0, 0) to (10, 0) covers x from -1 to 11; the cases are
// shifted into the window.
INSTANTIATE_TEST_SUITE_P(
    Shapes, SegmentTest,
    ::testing::Values(SegmentCase{"horizontal", 20, 20, 30, 20, {19, 19, 12, 2}},
                      SegmentCase{"horizontal_reversed", 30, 20, 20, 20, {19, 19, 12, 2}},
                      SegmentCase{"vertical", 20, 20, 20, 30, {19, 19, 2, 12}}),
    [](const auto& info) { return std::string(info.param.name); });

struct PillCase {
    const char* name;
    Rect rect;
    bool vertical;
};
void PrintTo(const PillCase& c, std::ostream* os) { *os << c.name; }

class PillRampTest : public RenderTest, public ::testing::WithParamInterface<PillCase> {};

// A 256-texel ramp (texel i has value i) along the pill's longer side: its
// first texel sits 2.75 units inside one end, its last 2.75 units inside the
// other, with linear filtering between.
TEST_P(PillRampTest, TextureStartsAndEnds275UnitsInside) {
    const PillCase& c = GetParam();
    constexpr float k = 2;
    constexpr float end_inset = 2.75f;
    std::vector<uint8_t> ramp(256 * 4);
    for (int i = 0; i < 256; ++i) {
        ramp[i * 4] = ramp[i * 4 + 1] = ramp[i * 4 + 2] = static_cast<uint8_t>(i);
        ramp[i * 4 + 3] = 255;
    }
    const shell::Texture texture =
        c.vertical ? shell::create_texture(1, 256, ramp.data()) : shell::create_texture(256, 1, ramp.data());
    ASSERT_GE(texture.id, 0);

    DrawState state = begin_frame(k);
    image_pill(state, c.rect, texture, 0, white);
    const Pixels pixels = finish_frame();
    shell::destroy_texture(texture);

    const float start = (c.vertical ? c.rect.y : c.rect.x) * k;
    const float length = (c.vertical ? c.rect.h : c.rect.w) * k;
    const float across = c.vertical ? (c.rect.x + c.rect.w / 2) * k : (c.rect.y + c.rect.h / 2) * k;
    const float first_texel = start + end_inset * k;  // where texel 0 begins
    const float span = length - 2 * end_inset * k;     // texel 0 to the end of texel 255
    const auto sample = [&](int i) {
        return c.vertical ? pixels.value(static_cast<int>(across), i)
                          : pixels.value(i, static_cast<int>(across));
    };
    const int first = static_cast<int>(start) + 2;
    const int last = static_cast<int>(start + length) - 3;
    // Filtering rounds each pixel a little, so besides a per-pixel bound the
    // mean error near each end must vanish: misplacing an end by one pixel
    // shifts its mean by about half a value.
    constexpr int end_run = 40;
    double head_error = 0, tail_error = 0;
    for (int i = first; i <= last; ++i) {
        const float centre = i + 0.5f;
        const float t = std::clamp((centre - first_texel) / span, 0.002f, 0.998f);
        const float expected = std::clamp(t * 256 - 0.5f, 0.0f, 255.0f);
        const int v = sample(i);
        ASSERT_NEAR(v, expected, 1.5) << "at physical " << i;
        if (i < first + end_run) head_error += v - expected;
        if (i > last - end_run) tail_error += v - expected;
    }
    EXPECT_NEAR(head_error / end_run, 0.0, 0.2);
    EXPECT_NEAR(tail_error / end_run, 0.0, 0.2);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, PillRampTest,
    ::testing::Values(PillCase{"vertical_18_by_232", {20, 10, 18, 232}, true},
                      PillCase{"horizontal_232_by_18", {10, 100, 232, 18}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RenderTest, SetClipRestrictsDrawingUntilLifted) {
    constexpr float k = 2;
    DrawState state = begin_frame(k);
    // 10.25 units at scale 2 is 20.5 pixels, rounded away from zero to 21.
    set_clip(state, Rect{10.25f, 20, 30, 40});
    fill_round_rect(state, {0, 0, 100, 100}, 0, white);
    set_clip(state, std::nullopt);
    fill_round_rect(state, {150, 150, 20, 20}, 0, white);
    const Pixels pixels = finish_frame();

    int min_x = pixels.width, max_x = -1, min_y = pixels.height, max_y = -1;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 200; ++x) {
            if (pixels.value(x, y) < 128) continue;
            min_x = std::min(min_x, x), max_x = std::max(max_x, x);
            min_y = std::min(min_y, y), max_y = std::max(max_y, y);
        }
    }
    EXPECT_EQ(min_x, 21);
    EXPECT_EQ(max_x, 21 + 60 - 1);
    EXPECT_EQ(min_y, 40);
    EXPECT_EQ(max_y, 40 + 80 - 1);
    EXPECT_GE(pixels.value(320, 320), 250) << "drawing after the clip was lifted";
}

// A soft edge fades within the quad: the coverage ramps up linearly over the
// blur width from the quad's border inward.
TEST_F(RenderTest, BlurredShapeFadesOutInsideItsQuad) {
    constexpr float blur = 24;
    DrawState state = begin_frame(1, {255, 255, 255, 255});
    ShapeStyle style;
    style.radius = 8;
    style.blur = blur;
    draw_shape(state, {50, 50, 160, 100}, style, black);
    const Pixels pixels = finish_frame();

    const int row = 100;
    EXPECT_EQ(pixels.value(49, row), 255) << "outside the quad";
    for (int depth = 0; depth < 60; ++depth) {
        const float coverage = 1.0f - pixels.value(50 + depth, row) / 255.0f;
        // The ramp is centred on the quad shrunk by (blur - 1) / 2.
        const float expected = std::clamp((depth + 1.0f) / blur, 0.0f, 1.0f);
        EXPECT_NEAR(coverage, expected, 0.02f) << "depth " << depth;
    }
    EXPECT_LE(1.0f - pixels.value(50, row) / 255.0f, 0.05f);
    EXPECT_EQ(pixels.value(130, row), 0) << "solid centre";
}

TEST_F(RenderTest, ZeroBlurEqualsOnePixelBlur) {
    constexpr float k = 2;
    ShapeStyle plain;
    plain.radius = 10;
    ShapeStyle one_pixel = plain;
    one_pixel.blur = 1 / k;

    DrawState state = begin_frame(k);
    draw_shape(state, {10, 10, 50, 40}, plain, white);
    const Pixels a = finish_frame();
    state = begin_frame(k);
    draw_shape(state, {10, 10, 50, 40}, one_pixel, white);
    const Pixels b = finish_frame();
    EXPECT_EQ(a.rgba, b.rgba);
}

TEST_F(RenderTest, SnappedRectStartsOnAWholePixelAndCoversAtLeastOne) {
    constexpr float k = 2;
    DrawState state = begin_frame(k);
    // x 20.3 units is 40.6 pixels, snapped to 41; the width (1.6 pixels) is
    // kept, so two pixel centres fall inside. Unsnapped, only one would.
    snapped_rect(state, 20.3f, 10, 0.8f, 20, white);
    // Width 0.1 units widens to one pixel.
    snapped_rect(state, 30.3f, 40, 0.1f, 20, white);
    const Pixels pixels = finish_frame();
    const auto lit_columns = [&](int row) {
        std::vector<int> lit;
        for (int x = 0; x < 200; ++x)
            if (pixels.value(x, row) > 128) lit.push_back(x);
        return lit;
    };
    EXPECT_EQ(lit_columns(30), (std::vector<int>{41, 42}));
    EXPECT_EQ(lit_columns(100), (std::vector<int>{61}));
}

}  // namespace
