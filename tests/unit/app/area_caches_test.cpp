#include "app/area_caches.h"

#include <gtest/gtest.h>

#include <limits>

#include "app/app_state.h"
#include "app/area_drag.h"
#include "app/area_layout.h"
#include "color/color_state.h"

namespace {

// A state as startup leaves it: default color, empty plane cache.
AppState fresh_app(ColorFormat format) {
    AppState app;
    app.current.color = ColorState::default_record();
    app.current.format = format;
    app.area.hsl_plane_hue = app.current.color.hsv_h;
    app.area.plane_kind = 255;
    app.area.plane_param1 = std::numeric_limits<float>::max();
    app.area.plane_param2 = std::numeric_limits<float>::max();
    return app;
}

AreaRebuilds frame(AppState& app) { return refresh_area_cache_keys(app, app.current.color.current_rgba8()); }

void drag_to(AppState& app, float fx, float fy) {
    const AreaPoint c = area_corner(app.frame.origin_x, app.frame.origin_y);
    drag_area_to(app.current.color, app.current.format, c, c.x + area_size * fx, c.y + area_size * fy);
}

TEST(AreaCaches, HslPlaneFollowsTheHueBeyondAQuarterDegree) {
    AppState app = fresh_app(ColorFormat::RGBA);
    const float start = app.current.color.hsv_h;
    EXPECT_FALSE(frame(app).hsl_plane);
    app.current.color.hsv_h = start + 0.2f;
    EXPECT_FALSE(frame(app).hsl_plane);
    // Compared with the hue the plane was built for, not last frame's.
    app.current.color.hsv_h = start + 0.4f;
    EXPECT_TRUE(frame(app).hsl_plane);
    EXPECT_EQ(app.area.hsl_plane_hue, start + 0.4f);
    EXPECT_FALSE(frame(app).hsl_plane);
    app.current.color.hsv_h = start;
    EXPECT_TRUE(frame(app).hsl_plane);
}

TEST(AreaCaches, CmykPlaneIsBuiltOnceAndOnlyRebuiltWhenYellowOrKeyMove) {
    AppState app = fresh_app(ColorFormat::RGBA);
    EXPECT_FALSE(frame(app).format_plane);  // not a plane format: cache untouched
    EXPECT_EQ(app.area.plane_kind, 255);

    app.current.format = ColorFormat::CMYK;
    EXPECT_TRUE(frame(app).format_plane);
    EXPECT_EQ(app.area.plane_kind, static_cast<uint8_t>(PlaneKind::CMYK));
    EXPECT_FALSE(frame(app).format_plane);

    // Dragging in the plane holds Y and K.
    for (const float f : {0.1f, 0.5f, 0.9f}) {
        drag_to(app, f, 1 - f);
        EXPECT_FALSE(frame(app).format_plane) << f;
    }
    // The Y slider moves the held coordinate.
    app.current.color.set_channel(ColorFormat::CMYK, 2, app.current.color.cmyk_y + 0.1f);
    EXPECT_TRUE(frame(app).format_plane);
    EXPECT_FALSE(frame(app).format_plane);

    // Back in RGBA the plane stays as built; a different plane format rebuilds.
    app.current.format = ColorFormat::RGBA;
    EXPECT_FALSE(frame(app).format_plane);
    app.current.format = ColorFormat::YUV;
    EXPECT_TRUE(frame(app).format_plane);
}

TEST(AreaCaches, SummedParameterChangeAboveTheThresholdRebuilds) {
    struct Case {
        float dp1, dp2;
        bool rebuilt;
    };
    const Case cases[] = {
        {0.003f, 0, false}, {0.005f, 0, true}, {0.0025f, 0.0025f, true},
        {0.001f, -0.002f, false}, {-0.003f, 0.0015f, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.dp1 << " " << k.dp2);
        AppState app = fresh_app(ColorFormat::MUNSELL);
        frame(app);
        app.current.color.munsell_value += 10 * k.dp1;
        app.current.color.munsell_chroma += 30 * k.dp2;
        EXPECT_EQ(frame(app).format_plane, k.rebuilt);
    }
}

TEST(AreaCaches, EmptiedCacheRebuildsTheSamePlane) {
    // What the dim toggle does: the plane must be redrawn with or without dimming.
    AppState app = fresh_app(ColorFormat::OKLCH);
    EXPECT_TRUE(frame(app).format_plane);
    EXPECT_FALSE(frame(app).format_plane);
    app.area.plane_kind = 255;
    app.area.plane_param1 = std::numeric_limits<float>::max();
    app.area.plane_param2 = std::numeric_limits<float>::max();
    EXPECT_TRUE(frame(app).format_plane);
    EXPECT_FLOAT_EQ(app.area.plane_param1, app.current.color.oklch_l);
    EXPECT_FALSE(frame(app).format_plane);
}

TEST(AreaCaches, ChartTextureIsAskedForByChartFormatsUntilItExists) {
    AppState app = fresh_app(ColorFormat::HSL);
    EXPECT_FALSE(frame(app).chart_texture);
    for (const ColorFormat f : {ColorFormat::LAB, ColorFormat::XYZ, ColorFormat::XYY}) {
        app.current.format = f;
        EXPECT_TRUE(frame(app).chart_texture);
    }
    app.textures.chart = shell::Texture{};
    EXPECT_FALSE(frame(app).chart_texture);
}

TEST(AreaCaches, MarkerStaysWhereTheDragPutItAndFollowsOtherChanges) {
    AppState app = fresh_app(ColorFormat::CMYK);
    frame(app);
    EXPECT_FLOAT_EQ(app.current.color.area_x, app.current.color.cmyk_c);
    EXPECT_FLOAT_EQ(app.current.color.area_y, app.current.color.cmyk_m);

    // K = 1: the drag cannot change the color, the marker still moves.
    app.current.color.set_rgb(0, 0, 0);
    frame(app);
    drag_to(app, 0.3f, 0.6f);
    frame(app);
    EXPECT_FALSE(app.current.color.area_moved);
    EXPECT_FLOAT_EQ(app.current.color.area_x, 0.3f);
    EXPECT_FLOAT_EQ(app.current.color.area_y, 0.4f);
    // Frames without a change leave it there.
    frame(app);
    EXPECT_FLOAT_EQ(app.current.color.area_x, 0.3f);

    // A color set from elsewhere moves the marker to where that color lies.
    app.current.color.set_rgb(0, 1, 1);
    frame(app);
    EXPECT_FLOAT_EQ(app.current.color.area_x, 1);
    EXPECT_FLOAT_EQ(app.current.color.area_y, 0);
}

TEST(AreaCaches, MarkerOfEachPlaneFormatLiesWhereItsDragWouldPutIt) {
    // Derive the marker from a color, then drag to that marker: the color
    // must come back (within a byte), so marker and drag agree.
    for (const ColorFormat f : {ColorFormat::CMYK, ColorFormat::HWB, ColorFormat::OKLCH,
                                ColorFormat::YUV, ColorFormat::YPBPR}) {
        SCOPED_TRACE(static_cast<int>(f));
        AppState app = fresh_app(f);
        app.current.color.set_rgb(0.8f, 0.35f, 0.3f);
        frame(app);
        const Rgb8 before = app.current.color.current_rgb8();
        drag_to(app, app.current.color.area_x, 1 - app.current.color.area_y);
        const Rgb8 after = app.current.color.current_rgb8();
        EXPECT_NEAR(after.r, before.r, 1);
        EXPECT_NEAR(after.g, before.g, 1);
        EXPECT_NEAR(after.b, before.b, 1);
    }
}

TEST(AreaCaches, PlaneParametersOfEachFormat) {
    ColorState c = ColorState::default_record();
    c.set_rgb(0.2f, 0.5f, 0.9f);
    EXPECT_FALSE(area_plane_params(ColorFormat::HSL, c));
    EXPECT_FALSE(area_plane_params(ColorFormat::LAB, c));
    const PlaneParams cmyk = *area_plane_params(ColorFormat::CMYK, c);
    EXPECT_EQ(cmyk.p1, c.cmyk_y);
    EXPECT_EQ(cmyk.p2, c.cmyk_k);
    EXPECT_FLOAT_EQ(area_plane_params(ColorFormat::HWB, c)->p1, c.hsv_h / 360);
    EXPECT_EQ(area_plane_params(ColorFormat::YPBPR, c)->p1, c.ypbpr_y);
    const PlaneParams munsell = *area_plane_params(ColorFormat::MUNSELL, c);
    EXPECT_EQ(munsell.kind, static_cast<uint8_t>(PlaneKind::MUNSELL));
    EXPECT_FLOAT_EQ(munsell.p1, c.munsell_value / 10);
    EXPECT_FLOAT_EQ(munsell.p2, c.munsell_chroma / 30);
}

}  // namespace
