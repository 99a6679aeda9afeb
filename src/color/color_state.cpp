#include "color/color_state.h"

#include <algorithm>
#include <type_traits>

#include "color/munsell.h"

static_assert(std::is_trivially_copyable_v<ColorState>);

namespace {

// Below these the color counts as having no hue for that model, and the
// previous hue is kept.
constexpr float gray_hsv_saturation = 0.0001f;
constexpr float gray_hsl_saturation = 0.0005f;
constexpr float gray_hwb_sum = 0.9995f;
constexpr float gray_munsell_chroma = 0.05f;
// Channel spread below which the HSL saturation is not remembered.
constexpr float gray_channel_spread = 0.003f;

}  // namespace

void ColorState::set_rgb(float r, float g, float b) {
    r = std::clamp(r, 0.0f, 1.0f);
    g = std::clamp(g, 0.0f, 1.0f);
    b = std::clamp(b, 0.0f, 1.0f);
    const Hsv hsv = rgb_to_hsv(r, g, b);
    const bool hsv_kept = keep_hsv;
    keep_hsv = false;
    if (!hsv_kept) {
        if (hsv.s > gray_hsv_saturation) hsv_h = hsv.h;
        hsv_s = hsv.s;
        hsv_v = hsv.v;
    }
    const float spread = std::max({r, g, b}) - std::min({r, g, b});
    if (spread > gray_channel_spread) kept_hsl_saturation = rgb_to_hsl(r, g, b).s;
    refresh_caches(r, g, b);
}

void ColorState::set_rgb8(uint8_t r, uint8_t g, uint8_t b) {
    set_rgb(static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f);
}

void ColorState::set_from_hsv() {
    keep_hsv = true;
    const Rgb rgb = current_rgb();
    set_rgb(rgb.r, rgb.g, rgb.b);
}

void ColorState::refresh_caches(float r, float g, float b) {
    if (!keep_lab) {
        const Lab lab = rgb_to_lab(r, g, b);
        lab_l = static_cast<float>(lab.l);
        lab_a = static_cast<float>(lab.a);
        lab_b = static_cast<float>(lab.b);
    }
    if (!keep_oklch) {
        const Oklch oklch = rgb_to_oklch(r, g, b);
        oklch_l = static_cast<float>(oklch.l);
        oklch_c = static_cast<float>(oklch.c);
        oklch_h = static_cast<float>(oklch.h);
    }
    if (!keep_chart_xy) {
        const Xy xy = rgb_to_xy(r, g, b);
        chart_x = xy.x;
        chart_y = xy.y;
    }
    if (!keep_hsl) {
        const Hsl hsl = rgb_to_hsl(r, g, b);
        if (hsl.s > gray_hsl_saturation) hsl_h = hsl.h;
        hsl_s = hsl.s;
        hsl_l = hsl.l;
    }
    if (!keep_cmyk) {
        const Cmyk cmyk = rgb_to_cmyk(r, g, b);
        cmyk_c = cmyk.c;
        cmyk_m = cmyk.m;
        cmyk_y = cmyk.y;
        cmyk_k = cmyk.k;
    }
    if (!keep_hwb) {
        const Hwb hwb = rgb_to_hwb(r, g, b);
        if (hwb.w + hwb.b < gray_hwb_sum) hwb_h = hwb.h;
        hwb_w = hwb.w;
        hwb_b = hwb.b;
    }
    if (!keep_yuv) {
        const Yuv yuv = rgb_to_yuv(r, g, b);
        yuv_y = yuv.y;
        yuv_u = yuv.u;
        yuv_v = yuv.v;
    }
    if (!keep_ypbpr) {
        const Ypbpr ypbpr = rgb_to_ypbpr(r, g, b);
        ypbpr_y = ypbpr.y;
        ypbpr_pb = ypbpr.pb;
        ypbpr_pr = ypbpr.pr;
    }
    if (!keep_xyz) {
        const Xyz xyz = rgb_to_xyz(r, g, b);
        xyz_x = xyz.x;
        xyz_y = xyz.y;
        xyz_z = xyz.z;
    }
    if (!keep_xyy) {
        const Xy xy = rgb_to_xy(r, g, b);
        xyy_x = xy.x;
        xyy_y = xy.y;
        xyy_lum = rgb_to_xyz(r, g, b).y;
    }
    if (!keep_munsell) {
        const Munsell m = rgb_to_munsell(r, g, b);
        if (m.chroma > gray_munsell_chroma) munsell_hue = m.hue;
        munsell_value = m.value;
        munsell_chroma = m.chroma;
    }
    keep_lab = keep_oklch = keep_chart_xy = keep_hsl = keep_cmyk = keep_hwb = false;
    keep_yuv = keep_ypbpr = keep_xyz = keep_xyy = keep_munsell = false;
}

Rgb ColorState::current_rgb() const { return hsv_to_rgb(hsv_h, hsv_s, hsv_v); }

Rgb8 ColorState::current_rgb8() const { return to_rgb8(current_rgb()); }

Rgba8 ColorState::current_rgba8() const {
    const Rgb8 rgb = current_rgb8();
    return {rgb.r, rgb.g, rgb.b, to_byte(alpha)};
}

Rgba ColorState::drawing_color() const {
    const Rgba8 c = current_rgba8();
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
    const Rgb rgb = s.current_rgb();
    s.refresh_caches(rgb.r, rgb.g, rgb.b);
    return s;
}
