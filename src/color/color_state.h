// The current color: HSV plus alpha, with a cache of every other format's
// channel values. An edit in one format keeps that format's cache exactly as
// the user set it (the keep flags), while all other caches are re-derived from
// the clamped color; so a slider never jumps by going through sRGB and back.
#pragma once

#include <array>
#include <cstddef>

#include "color/color_format.h"
#include "color/convert.h"

// The caches of the color record, in the order refresh_caches fills them.
// Every one but the chart point holds one format's channel values (HSL's
// serves HSLA too). Adding a format with a cache of its own is one entry
// here and one row of the table in color_state.cpp.
enum class ColorCache : uint8_t {
    lab,
    oklch,
    chart_xy,
    hsl,
    cmyk,
    hwb,
    yuv,
    ypbpr,
    xyz,
    xyy,
    munsell,
};

inline constexpr int color_cache_count = 11;

struct ColorState {
    // Chromaticity of the chart marker: the color's xy, or the last chart pick.
    double chart_x = 0.0, chart_y = 0.0;
    float cmyk_c = 0.0f, cmyk_m = 0.0f, cmyk_y = 0.0f, cmyk_k = 0.0f;
    // Marker of the plane formats in the color area, fractions, y upwards.
    float area_x = 0.0f, area_y = 0.0f;
    double xyz_x = 0.0, xyz_y = 0.0, xyz_z = 0.0;
    double xyy_x = 0.0, xyy_y = 0.0, xyy_lum = 0.0;
    // The color itself.
    float hsv_h = 0.0f, hsv_s = 0.0f, hsv_v = 0.0f;
    float alpha = 0.0f;
    // HSL saturation remembered while the color is gray.
    float kept_hsl_saturation = 0.0f;
    float lab_l = 0.0f, lab_a = 0.0f, lab_b = 0.0f;
    float oklch_l = 0.0f, oklch_c = 0.0f, oklch_h = 0.0f;
    float hsl_h = 0.0f, hsl_s = 0.0f, hsl_l = 0.0f;
    float hwb_h = 0.0f, hwb_w = 0.0f, hwb_b = 0.0f;
    float yuv_y = 0.0f, yuv_u = 0.0f, yuv_v = 0.0f;
    float ypbpr_y = 0.0f, ypbpr_pb = 0.0f, ypbpr_pr = 0.0f;
    float munsell_hue = 0.0f, munsell_value = 0.0f, munsell_chroma = 0.0f;
    // One-shot, by ColorCache: the next refresh_caches leaves that cache alone.
    std::array<bool, color_cache_count> keep{};
    // The area coordinates were set by an edit; the color area takes them as
    // they are and clears the flag.
    bool area_moved = false;
    // The next set_rgb leaves hsv_h, hsv_s and hsv_v alone.
    bool keep_hsv = false;

    void keep_cache(ColorCache cache) { keep[static_cast<std::size_t>(cache)] = true; }
    bool kept(ColorCache cache) const { return keep[static_cast<std::size_t>(cache)]; }

    // Clamps the color to 0..1, updates HSV and every cache not marked keep.
    void set_rgb(float r, float g, float b);
    void set_rgb8(uint8_t r, uint8_t g, uint8_t b);
    // Re-derives the color from hsv_h, hsv_s, hsv_v as written by the caller.
    void set_from_hsv();
    void refresh_caches(float r, float g, float b);

    Rgb current_rgb() const;
    Rgb8 current_rgb8() const;
    Rgba8 current_rgba8() const;
    // current_rgba8 as floats 0..1, for swatches.
    Rgba drawing_color() const;

    // Moves the knob of channel row `index` of `format` to position v (0..1)
    // and changes the color through that format's own values.
    void set_channel(ColorFormat format, int index, float v);

    static ColorState default_record();
};
