/*
 * Keeps one color as HSV and derives every other format's channel values from it. set_rgb8 and
 * set_from_hsv both end in set_rgb, which clamps the channels, stores HSV unless keep_hsv is set,
 * and passes the clamped color to refresh_caches, which walks the cache_refreshes table. The keep
 * flags last for one refresh, so an edit has to write its own cache and mark it before it calls
 * set_rgb.
 */
#include "color/color_state.h"

#include <algorithm>
#include <type_traits>

#include "color/munsell.h"

// Lets a record be copied byte for byte; a string or vector member would stop the build here.
static_assert(std::is_trivially_copyable_v<ColorState>);

namespace {

// Below these the color counts as having no hue for that model, and the
// previous hue is kept.
constexpr float gray_hsv_saturation = 0.0001f;
constexpr float gray_hsl_saturation = 0.0005f;
// Whiteness plus blackness is 1 minus the channel spread, so a sum below 0.9995 means a spread
// above 0.0005.
constexpr float gray_hwb_sum = 0.9995f;
constexpr float gray_munsell_chroma = 0.05f;
// Channel spread below which the HSL saturation is not remembered.
constexpr float gray_channel_spread = 0.003f;

// Each cache's conversion of the color and what it stores of the result;
// 64-bit results are rounded where the fields are 32-bit.
using CacheRefresh = void (*)(ColorState& s, float r, float g, float b);

void refresh_lab(ColorState& s, float r, float g, float b) {
    const Lab lab = rgb_to_lab(r, g, b);
    s.lab_l = static_cast<float>(lab.l);
    s.lab_a = static_cast<float>(lab.a);
    s.lab_b = static_cast<float>(lab.b);
}

// The hue is replaced for grays too, where it is only a product of rounding.
void refresh_oklch(ColorState& s, float r, float g, float b) {
    const Oklch oklch = rgb_to_oklch(r, g, b);
    s.oklch_l = static_cast<float>(oklch.l);
    s.oklch_c = static_cast<float>(oklch.c);
    s.oklch_h = static_cast<float>(oklch.h);
}

void refresh_chart_xy(ColorState& s, float r, float g, float b) {
    const Xy xy = rgb_to_xy(r, g, b);
    // The xy arrives as 32-bit floats, so after a refresh these 64-bit fields hold only that
    // precision.
    s.chart_x = xy.x;
    s.chart_y = xy.y;
}

void refresh_hsl(ColorState& s, float r, float g, float b) {
    const Hsl hsl = rgb_to_hsl(r, g, b);
    // rgb_to_hsl gives hue 0 for a gray, and storing it would turn the remembered hue to red.
    if (hsl.s > gray_hsl_saturation) s.hsl_h = hsl.h;
    s.hsl_s = hsl.s;
    s.hsl_l = hsl.l;
}

void refresh_cmyk(ColorState& s, float r, float g, float b) {
    const Cmyk cmyk = rgb_to_cmyk(r, g, b);
    s.cmyk_c = cmyk.c;
    s.cmyk_m = cmyk.m;
    s.cmyk_y = cmyk.y;
    s.cmyk_k = cmyk.k;
}

void refresh_hwb(ColorState& s, float r, float g, float b) {
    const Hwb hwb = rgb_to_hwb(r, g, b);
    if (hwb.w + hwb.b < gray_hwb_sum) s.hwb_h = hwb.h;
    s.hwb_w = hwb.w;
    s.hwb_b = hwb.b;
}

void refresh_yuv(ColorState& s, float r, float g, float b) {
    const Yuv yuv = rgb_to_yuv(r, g, b);
    s.yuv_y = yuv.y;
    s.yuv_u = yuv.u;
    s.yuv_v = yuv.v;
}

void refresh_ypbpr(ColorState& s, float r, float g, float b) {
    const Ypbpr ypbpr = rgb_to_ypbpr(r, g, b);
    s.ypbpr_y = ypbpr.y;
    s.ypbpr_pb = ypbpr.pb;
    s.ypbpr_pr = ypbpr.pr;
}

void refresh_xyz(ColorState& s, float r, float g, float b) {
    const Xyz xyz = rgb_to_xyz(r, g, b);
    s.xyz_x = xyz.x;
    s.xyz_y = xyz.y;
    s.xyz_z = xyz.z;
}

void refresh_xyy(ColorState& s, float r, float g, float b) {
    const Xy xy = rgb_to_xy(r, g, b);
    s.xyy_x = xy.x;
    s.xyy_y = xy.y;
    // Xy carries no luminance, so it is taken from the 64-bit XYZ, whose Y it is.
    s.xyy_lum = rgb_to_xyz(r, g, b).y;
}

void refresh_munsell(ColorState& s, float r, float g, float b) {
    const Munsell m = rgb_to_munsell(r, g, b);
    if (m.chroma > gray_munsell_chroma) s.munsell_hue = m.hue;
    s.munsell_value = m.value;
    s.munsell_chroma = m.chroma;
}

// By ColorCache.
constexpr std::array<CacheRefresh, color_cache_count> cache_refreshes = {
    refresh_lab, refresh_oklch, refresh_chart_xy, refresh_hsl,   refresh_cmyk,    refresh_hwb,
    refresh_yuv, refresh_ypbpr, refresh_xyz,      refresh_xyy,   refresh_munsell,
};
// Checks the length only. Rows must follow the enum's order, or a keep flag would guard the wrong
// cache, and a row left out would be a null pointer that refresh_caches calls.
static_assert(cache_refreshes.size() == static_cast<size_t>(ColorCache::munsell) + 1);

}  // namespace

void ColorState::set_rgb(float r, float g, float b) {
    // Clamped before anything is derived, so that HSV and the caches describe the same color.
    r = std::clamp(r, 0.0f, 1.0f);
    g = std::clamp(g, 0.0f, 1.0f);
    b = std::clamp(b, 0.0f, 1.0f);
    const Hsv hsv = rgb_to_hsv(r, g, b);
    const bool hsv_kept = keep_hsv;
    keep_hsv = false;
    if (!hsv_kept) {
        // With hue 205 stored, setting 0.5, 0.5, 0.5 leaves hsv_h at 205 while hsv_s becomes 0 and
        // hsv_v 0.5.
        if (hsv.s > gray_hsv_saturation) hsv_h = hsv.h;
        hsv_s = hsv.s;
        hsv_v = hsv.v;
    }
    // Near white a tiny spread reads as full saturation: 1, 1, 0.998 has lightness 0.999 and
    // saturation 0.002 / 0.002 = 1. One 8-bit step is about 0.0039, so it still passes the test.
    const float spread = std::max({r, g, b}) - std::min({r, g, b});
    if (spread > gray_channel_spread) kept_hsl_saturation = rgb_to_hsl(r, g, b).s;
    refresh_caches(r, g, b);
}

void ColorState::set_rgb8(uint8_t r, uint8_t g, uint8_t b) {
    set_rgb(static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f);
}

void ColorState::set_from_hsv() {
    // Without this the round trip would spoil the caller's values: hsv_v 0 gives black, which
    // reads back as saturation 0.
    keep_hsv = true;
    const Rgb rgb = current_rgb();
    set_rgb(rgb.r, rgb.g, rgb.b);
}

// Takes the channels as they are; set_rgb does the clamping.
void ColorState::refresh_caches(float r, float g, float b) {
    for (size_t i = 0; i < cache_refreshes.size(); ++i)
        if (!keep[i]) cache_refreshes[i](*this, r, g, b);
    // Cleared after the loop has read them, so the next refresh fills these caches again unless
    // they are marked anew.
    keep = {};
}

Rgb ColorState::current_rgb() const { return hsv_to_rgb(hsv_h, hsv_s, hsv_v); }

Rgb8 ColorState::current_rgb8() const { return to_rgb8(current_rgb()); }

Rgba8 ColorState::current_rgba8() const {
    const Rgb8 rgb = current_rgb8();
    return {rgb.r, rgb.g, rgb.b, to_byte(alpha)};
}

Rgba ColorState::drawing_color() const {
    const Rgba8 c = current_rgba8();
    // Going through 8 bits gives the stored-byte color: a channel of 0.5 becomes 128, then about
    // 0.502.
    return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
}

ColorState ColorState::default_record() {
    ColorState s;
    s.hsv_h = 205.0f;
    s.hsv_s = 0.85f;
    s.hsv_v = 0.95f;
    s.alpha = 1.0f;
    s.area_x = 0.5f;
    s.area_y = 0.5f;
    s.kept_hsl_saturation = 0.85f;
    s.chart_x = 0.3127;
    s.chart_y = 0.329;
    s.xyy_x = 0.3127;
    s.xyy_y = 0.329;
    s.xyy_lum = 0.5;
    s.lab_l = 50.0f;
    s.oklch_l = 0.5f;
    s.oklch_c = 0.1f;
    s.oklch_h = 205.0f;
    s.hsl_h = 205.0f;
    s.hsl_s = 0.85f;
    s.hsl_l = 0.5f;
    s.hwb_h = 205.0f;
    s.hwb_b = 0.05f;
    // Replaces the cache values written above with those of the HSV color. Calling refresh_caches
    // directly leaves HSV and kept_hsl_saturation as set; set_rgb would change the latter from
    // 0.85 to about 0.89.
    const Rgb rgb = s.current_rgb();
    s.refresh_caches(rgb.r, rgb.g, rgb.b);
    return s;
}
