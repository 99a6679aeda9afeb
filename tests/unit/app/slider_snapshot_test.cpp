/*
 * Checks how cached color values become integers and how those integers decide whether the sliders
 * are rebuilt. `quantise` multiplies a value by its quantum and drops the fraction;
 * `make_slider_snapshot` puts the format, the color bytes and the scaled color fields into fixed
 * entries. `rebuild_sliders_if_changed` is then called several times on one `AppState`, so the
 * outcome of a call depends on the snapshot the calls before it left there.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/frame_steps.h"
#include "app/slider_rebuild.h"

namespace {

constexpr int64_t int64_max = std::numeric_limits<int64_t>::max();
constexpr int64_t int64_min = std::numeric_limits<int64_t>::min();

TEST(SliderSnapshot, QuantisesTowardsZeroAndSaturates) {
    struct Case {
        double value, quantum;
        int64_t expected;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // The fraction is dropped, not rounded: 359.99 x 10 = 3599.9 gives 3599, and -0.00019 x 10000
    // = -1.9 gives -1, not -2. NaN has no place in the order, so it gets the fixed result 0.
    const Case cases[] = {
        {359.99, 10, 3599},
        {-0.00019, 10000, -1},
        {-0.00009, 10000, 0},
        {0.12349, 10000, 1234},
        {1e300, 10, int64_max},
        {-1e300, 10, int64_min},
        {inf, 1000, int64_max},
        {-inf, 1000, int64_min},
        {std::nan(""), 10, 0},
        // Just below 2^63 stays exact; 2^63 itself saturates.
        {9223372036854774784.0, 1, 9223372036854774784},
        {9223372036854775808.0, 1, int64_max},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(quantise(c.value, c.quantum), c.expected) << c.value << " x " << c.quantum;
    }
}

// Each cached value lands in its own entry, scaled by its own quantum.
TEST(SliderSnapshot, EveryCachedValueHasItsPlaceAndQuantum) {
    // One row per cached color field. Exactly one of `f32` and `f64` is set, matching the type of
    // the member, and the other is null.
    struct Field {
        float ColorState::*f32;
        double ColorState::*f64;
        int index;
        double quantum;
    };
    const Field fields[] = {
        {&ColorState::hsv_h, nullptr, 5, 10},          {&ColorState::hsv_s, nullptr, 6, 1e4},
        {&ColorState::hsv_v, nullptr, 7, 1e4},         {&ColorState::hsl_h, nullptr, 8, 10},
        {&ColorState::hsl_s, nullptr, 9, 1e4},         {&ColorState::hsl_l, nullptr, 10, 1e4},
        {&ColorState::cmyk_c, nullptr, 11, 1e4},       {&ColorState::cmyk_m, nullptr, 12, 1e4},
        {&ColorState::cmyk_y, nullptr, 13, 1e4},       {&ColorState::cmyk_k, nullptr, 14, 1e4},
        {&ColorState::hwb_h, nullptr, 15, 10},         {&ColorState::hwb_w, nullptr, 16, 1e4},
        {&ColorState::hwb_b, nullptr, 17, 1e4},        {&ColorState::lab_l, nullptr, 18, 10},
        {&ColorState::lab_a, nullptr, 19, 10},         {&ColorState::lab_b, nullptr, 20, 10},
        {&ColorState::oklch_l, nullptr, 21, 1e3},      {&ColorState::oklch_c, nullptr, 22, 1e3},
        {&ColorState::oklch_h, nullptr, 23, 10},       {&ColorState::yuv_y, nullptr, 24, 1e4},
        {&ColorState::yuv_u, nullptr, 25, 1e4},        {&ColorState::yuv_v, nullptr, 26, 1e4},
        {&ColorState::ypbpr_y, nullptr, 27, 1e4},      {&ColorState::ypbpr_pb, nullptr, 28, 1e4},
        {&ColorState::ypbpr_pr, nullptr, 29, 1e4},     {nullptr, &ColorState::xyz_x, 30, 1e4},
        {nullptr, &ColorState::xyz_y, 31, 1e4},        {nullptr, &ColorState::xyz_z, 32, 1e4},
        {nullptr, &ColorState::xyy_x, 33, 1e4},        {nullptr, &ColorState::xyy_y, 34, 1e4},
        {nullptr, &ColorState::xyy_lum, 35, 1e4},      {&ColorState::munsell_hue, nullptr, 36, 10},
        {&ColorState::munsell_value, nullptr, 37, 1e3}, {&ColorState::munsell_chroma, nullptr, 38, 1e3},
    };
    const Rgba8 bytes{1, 2, 3, 4};
    const ColorState zero{};
    // The baseline has a zero color, so its entries from 5 to 38 differ from those of a changed
    // field. Entry 0 identifies the format, and the color bytes start at entry 1.
    const SliderSnapshot base = make_slider_snapshot(ColorFormat::HWB, bytes, zero);
    EXPECT_EQ(base[0], 6);
    EXPECT_EQ(base[1], 1);
    EXPECT_EQ(base[4], 4);
    for (const Field& field : fields) {
        ColorState color{};
        // 0.75 is exact in both float and double, so the product has no rounding to allow for: 7
        // at quantum 10, 750 at 1e3 and 7500 at 1e4.
        if (field.f32) color.*field.f32 = 0.75f;
        if (field.f64) color.*field.f64 = 0.75;
        const SliderSnapshot s = make_slider_snapshot(ColorFormat::HWB, bytes, color);
        // Walking the whole snapshot also catches a field that leaks into a second entry, since
        // the others must still equal the baseline.
        for (int i = 0; i < slider_snapshot_size; ++i) {
            const int64_t expected =
                i == field.index ? static_cast<int64_t>(0.75 * field.quantum) : base[i];
            EXPECT_EQ(s[i], expected) << "field at " << field.index << ", entry " << i;
        }
    }
}

TEST(SliderSnapshot, RebuildsOnlyWhenTheSnapshotChanges) {
    AppState app;
    // No real snapshot holds this value in its byte entries, so the first call below is certain to
    // see a change and build the sliders.
    app.current.slider_snapshot.fill(int64_min);
    app.current.format = ColorFormat::HSL;
    app.current.color = ColorState::default_record();
    rebuild_sliders_if_changed(app, app.current.color.current_rgba8());
    EXPECT_EQ(app.current.sliders[0].label, "H");

    // A rebuild would replace the marked text.
    app.current.sliders[0].text = "unchanged";
    rebuild_sliders_if_changed(app, app.current.color.current_rgba8());
    EXPECT_EQ(app.current.sliders[0].text, "unchanged");

    // Below the quantum of the HSL saturation: still no rebuild.
    app.current.color.hsl_s += 0.00001f;
    // The step of 0.00001 is a tenth of a unit at quantum 1e4. The truncated entry therefore stays
    // the same unless the saturation already lies in the last tenth below the next unit.
    rebuild_sliders_if_changed(app, app.current.color.current_rgba8());
    EXPECT_EQ(app.current.sliders[0].text, "unchanged");

    // Switching the format changes entry 0, which is enough for a rebuild even though the color
    // stays put.
    app.current.format = ColorFormat::RGBA;
    rebuild_sliders_if_changed(app, app.current.color.current_rgba8());
    EXPECT_EQ(app.current.sliders[0].label, "R");
    EXPECT_NE(app.current.sliders[0].text, "unchanged");
}

}  // namespace
