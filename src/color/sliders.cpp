/*
 * Turns a color state and a format into four slider rows, each with a label, value text, knob
 * position, knob color and a strip of gradient pixels. build_sliders derives the current color
 * once and hands it, with the state, to the builder for the format, which only reads them. The
 * builders convert the ends, and where needed points between, of a channel's range to byte colors,
 * and the gradient functions fill in the pixels. Positions undo the scaling of
 * ColorState::set_channel, and the row order is the index it takes, so both files must change
 * together.
 */
#include "color/sliders.h"

#include <algorithm>

#include "color/munsell.h"
#include "color/number_text.h"

namespace {

// A row without a channel shows the window background.
constexpr Rgb8 empty_row_color = {30, 30, 28};
// Twelve steps of 30 degrees plus the closing stop. The divisor 12 in hue_stops is this count
// minus one and must follow it.
constexpr int hue_stop_count = 13;
// The full-scale X and Z of the XYZ tracks (the D65 white).
constexpr double xyz_x_span = 0.9505;
constexpr double xyz_z_span = 1.08883;
// The fixed coordinates the XYZ and xyY tracks sweep around.
constexpr double xyz_reference = 0.3;
constexpr double xyy_reference_lum = 0.5;

// Divides by the width, not the width minus one, so t starts at 0 and stays just below 1; the last
// pixel comes close to the end color without quite reaching it.
float pixel_t(int i) { return static_cast<float>(i) / static_cast<float>(slider_gradient_width); }

Rgba opaque(const Rgb8& c) { return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1.0f}; }

// Blends 0..1 floats, where two_stops blends byte values. Both are linear in RGB, so they differ
// by float rounding at most.
GradientPixels two_colors(const Rgb8& from, const Rgb8& to) { return gradient_two(opaque(from), opaque(to)); }

GradientPixels two_stops(const Rgb8& at0, const Rgb8& at1) {
    const GradientStop stops[] = {{0.0f, at0.r, at0.g, at0.b}, {1.0f, at1.r, at1.g, at1.b}};
    return gradient_from_stops(stops);
}

// For channels whose color bends on the way, as HSL lightness does from black through the full
// color to white. The middle must lie between 0 and 1, since the stops have to ascend.
GradientPixels three_stops(float middle, const Rgb8& at0, const Rgb8& mid, const Rgb8& at1) {
    const GradientStop stops[] = {
        {0.0f, at0.r, at0.g, at0.b}, {middle, mid.r, mid.g, mid.b}, {1.0f, at1.r, at1.g, at1.b}};
    return gradient_from_stops(stops);
}

// Thirteen stops around the hue circle; the last repeats hue 360.
template <class ColorOfHue>
GradientPixels hue_stops(ColorOfHue color_of_hue) {
    std::array<GradientStop, hue_stop_count> stops;
    for (int i = 0; i < hue_stop_count; ++i) {
        // Stop 4, for example, has hue 120 at position 1/3. The corners of the HSL and HSV hue
        // circle lie at multiples of 60 degrees, so the stops meet each of them and the straight
        // blend between stops fits. color_of_hue must accept 360.
        const Rgb8 c = color_of_hue(360.0f * static_cast<float>(i) / 12.0f);
        stops[i] = {static_cast<float>(i) / 12.0f, c.r, c.g, c.b};
    }
    return gradient_from_stops(stops);
}

std::string fixed2(double value) { return format_fixed(value, 2); }
std::string degrees(float value) { return format_fixed(value, 2) + "deg"; }
// Takes a fraction, so 0.5 is shown as 50.00%.
std::string percent(float fraction) { return format_fixed(fraction * 100.0f, 2) + "%"; }

const Rgb8 black = {0, 0, 0};
const Rgb8 white = {255, 255, 255};

Rgb8 gray8(float level) {
    const uint8_t v = to_byte(level);
    return {v, v, v};
}

// What every row needs of the current color.
struct Current {
    // The unrounded color gives the R, G and B rows their positions, which are therefore finer
    // than the byte values in their texts.
    Rgb rgb;
    Rgb8 rgb8;
    uint8_t alpha8;
    // Made from rgb8 with alpha 1, so the knob shows the same byte color the texts name, even when
    // the color itself is translucent.
    Rgba knob;
};

ChannelSlider row(std::string label, std::string text, float position, const GradientPixels& pixels,
                  const Rgba& knob) {
    // The initializer follows the member order of ChannelSlider, which is not the parameter order;
    // label and text are both strings, so swapping them would still compile.
    return {std::move(text), pixels, std::move(label), knob, position};
}

ChannelSlider alpha_row(const ColorState& s, const Current& cur) {
    const Rgb8& c = cur.rgb8;
    // The text is the byte 0..255 while the position is the unrounded alpha. Unlike the other
    // knobs, this one carries the color's alpha.
    return row("A", std::to_string(cur.alpha8), s.alpha, alpha_gradient(c.r, c.g, c.b),
               {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, cur.alpha8 / 255.0f});
}

ChannelSlider empty_row() {
    // No texts and a knob with alpha 0; the pixels are filled below and are opaque.
    ChannelSlider empty{{}, {}, {}, {0.0f, 0.0f, 0.0f, 0.0f}, 0.0f};
    for (int i = 0; i < slider_gradient_width; ++i) {
        empty.pixels[i * 4 + 0] = empty_row_color.r;
        empty.pixels[i * 4 + 1] = empty_row_color.g;
        empty.pixels[i * 4 + 2] = empty_row_color.b;
        empty.pixels[i * 4 + 3] = 255;
    }
    return empty;
}

SliderSet rgb_rows(const ColorState& s, const Current& cur) {
    const auto [R, G, B] = cur.rgb8;
    // Each track sweeps one component and holds the other two. For (200, 100, 50) the R track runs
    // from (0, 100, 50) to (255, 100, 50).
    return {row("R", std::to_string(R), cur.rgb.r, two_colors({0, G, B}, {255, G, B}), cur.knob),
            row("G", std::to_string(G), cur.rgb.g, two_colors({R, 0, B}, {R, 255, B}), cur.knob),
            row("B", std::to_string(B), cur.rgb.b, two_colors({R, G, 0}, {R, G, 255}), cur.knob),
            alpha_row(s, cur)};
}

SliderSet hsl_rows(const ColorState& s, const Current& cur) {
    const float h = s.hsl_h, sat = s.hsl_s, l = s.hsl_l;
    // At saturation 0, or at lightness 0 or 1, all hues give the same color and the hue track
    // would be flat. The limits affect only the hue track and its knob; texts and positions use
    // the real values.
    const float sat_shown = std::max(sat, 0.05f);
    const float l_shown = std::clamp(l, 0.05f, 0.95f);
    const auto hsl8 = [](float hh, float ss, float ll) { return to_rgb8(hsl_to_rgb(hh, ss, ll)); };
    return {row("H", degrees(h), h / 360.0f,
                hue_stops([&](float hue) { return hsl8(hue, sat_shown, l_shown); }),
                opaque(hsl8(h, sat_shown, l_shown))),
            row("S", percent(sat), sat, three_stops(0.5f, hsl8(h, 0, l), hsl8(h, 0.5f, l), hsl8(h, 1, l)),
                cur.knob),
            row("L", percent(l), l, three_stops(0.5f, black, hsl8(h, sat, 0.5f), white), cur.knob),
            alpha_row(s, cur)};
}

SliderSet hsb_rows(const ColorState& s, const Current& cur) {
    const float h = s.hsv_h, sat = s.hsv_s, v = s.hsv_v;
    const float sat_shown = std::max(sat, 0.05f);
    // Only a lower limit is needed: at v = 1 an HSV color is at its fullest, not white as in HSL.
    const float v_shown = std::max(v, 0.05f);
    const auto hsv8 = [](float hh, float ss, float vv) { return to_rgb8(hsv_to_rgb(hh, ss, vv)); };
    return {row("H", degrees(h), h / 360.0f,
                hue_stops([&](float hue) { return hsv8(hue, sat_shown, v_shown); }),
                opaque(hsv8(h, sat_shown, v_shown))),
            row("S", percent(sat), sat, two_colors(hsv8(h, 0, v), hsv8(h, 1, v)), cur.knob),
            row("B", percent(v), v, two_stops(black, hsv8(h, sat_shown, v_shown)), cur.knob),
            alpha_row(s, cur)};
}

SliderSet cmyk_rows(const ColorState& s, const Current& cur) {
    const float c = s.cmyk_c, m = s.cmyk_m, y = s.cmyk_y, k = s.cmyk_k;
    const auto cmyk8 = [](float cc, float mm, float yy, float kk) { return to_rgb8(cmyk_to_rgb(cc, mm, yy, kk)); };
    // Four color rows and no alpha row, in line with alpha_row_of. Each track converts the two
    // ends of its channel with the other three inks held.
    return {row("C", percent(c), c, two_stops(cmyk8(0, m, y, k), cmyk8(1, m, y, k)), cur.knob),
            row("M", percent(m), m, two_stops(cmyk8(c, 0, y, k), cmyk8(c, 1, y, k)), cur.knob),
            row("Y", percent(y), y, two_stops(cmyk8(c, m, 0, k), cmyk8(c, m, 1, k)), cur.knob),
            row("K", percent(k), k, two_stops(cmyk8(c, m, y, 0), cmyk8(c, m, y, 1)), cur.knob)};
}

SliderSet hwb_rows(const ColorState& s, const Current& cur) {
    const float h = s.hwb_h, w = s.hwb_w, b = s.hwb_b;
    const auto hwb8 = [](float hh, float ww, float bb) { return to_rgb8(hwb_to_rgb(hh, ww, bb)); };
    // The hue row uses whiteness and blackness 0, so it shows pure hues even when the current
    // color is gray.
    return {row("H", degrees(h), h / 360.0f, hue_stops([&](float hue) { return hwb8(hue, 0, 0); }),
                opaque(hwb8(h, 0, 0))),
            row("W", percent(w), w, two_stops(hwb8(h, 0, b), hwb8(h, 1, b)), cur.knob),
            row("B", percent(b), b, two_stops(hwb8(h, w, 0), hwb8(h, w, 1)), cur.knob),
            alpha_row(s, cur)};
}

SliderSet oklch_rows(const ColorState& s, const Current& cur) {
    const double l = s.oklch_l, c = s.oklch_c, h = s.oklch_h;
    // Without some chroma the hue track would be one flat gray. The C row still shows the real
    // chroma.
    const double c_shown = std::max(s.oklch_c, 0.05f);
    const double c_span = oklch_chroma_span;
    const auto oklch8 = [](double ll, double cc, double hh) { return to_rgb8(oklch_to_rgb(ll, cc, hh)); };
    // The conversion is not linear in RGB, so lightness gets five real colors at 0, 0.25, 0.5,
    // 0.75 and 1, and only the stretches between them are blended.
    std::array<GradientStop, 5> lightness;
    for (int i = 0; i < 5; ++i) {
        const float stop = 0.25f * static_cast<float>(i);
        const Rgb8 col = oklch8(stop, c, h);
        lightness[i] = {stop, col.r, col.g, col.b};
    }
    return {row("L", fixed2(l), s.oklch_l, gradient_from_stops(lightness), cur.knob),
            row("C", format_fixed(c, 3), s.oklch_c / oklch_chroma_span,
                two_stops(oklch8(l, 0.0, h), oklch8(l, c_span, h)), cur.knob),
            row("H", degrees(s.oklch_h), s.oklch_h / 360.0f,
                hue_stops([&](float hue) { return oklch8(l, c_shown, hue); }), opaque(oklch8(l, c_shown, h))),
            alpha_row(s, cur)};
}

SliderSet lab_rows(const ColorState& s, const Current& cur) {
    const double l = s.lab_l, a = s.lab_a, b = s.lab_b;
    const auto lab8 = [](double ll, double aa, double bb) { return to_rgb8(lab_to_rgb(ll, aa, bb)); };
    std::array<GradientStop, 5> lightness;
    for (int i = 0; i < 5; ++i) {
        // Stops at L = 0, 25, 50, 75 and 100; the position is divided by 100 because gradient
        // positions run 0..1.
        const float stop = 25.0f * static_cast<float>(i);
        const Rgb8 col = lab8(stop, a, b);
        lightness[i] = {stop / 100.0f, col.r, col.g, col.b};
    }
    // Undoes 255 * v - 128 for the value 0, giving about 0.502. A stop at 0.5 would put the
    // neutral color where a is -0.5.
    const float middle = 128.0f / 255.0f;  // where a or b is 0
    return {row("L", fixed2(l), s.lab_l / 100.0f, gradient_from_stops(lightness), cur.knob),
            row("a", fixed2(a), (s.lab_a + 128.0f) / 255.0f,
                three_stops(middle, lab8(l, -128.0, b), lab8(l, 0.0, b), lab8(l, 127.0, b)), cur.knob),
            row("b", fixed2(b), (s.lab_b + 128.0f) / 255.0f,
                three_stops(middle, lab8(l, a, -128.0), lab8(l, a, 0.0), lab8(l, a, 127.0)), cur.knob),
            alpha_row(s, cur)};
}

SliderSet gray_rows(const ColorState& s, const Current& cur) {
    // The color is reduced to one byte first, and text, position and knob all come from it, so
    // they agree: k = 51 gives level 0.2.
    const uint8_t k = gray_level(cur.rgb.r, cur.rgb.g, cur.rgb.b);
    const float level = k / 255.0f;
    // Alpha is the second row, as alpha_row_of expects; empty rows fill the set up to four.
    return {row("G", std::to_string(k), level, two_colors(black, white), {level, level, level, 1.0f}),
            alpha_row(s, cur), empty_row(), empty_row()};
}

// The U and V tracks sweep their axis at Y = 0.5 with the other chroma
// component 0, whatever the color.
Rgb8 yuv_u_color(float t) {
    const float u = (2.0f * yuv_u_max) * t - yuv_u_max;
    const ColorDifferences& d = yuv_differences;
    // Red does not depend on U, so with V = 0 it stays at Y = 0.5, the byte 128. Green and blue
    // follow U.
    return {128, to_byte(0.5f + d.g_u * u), to_byte(differences_blue(d, 0.5f, u))};
}

Rgb8 yuv_v_color(float t) {
    const float v = (2.0f * yuv_v_max) * t - yuv_v_max;
    const ColorDifferences& d = yuv_differences;
    // The mirror case: blue does not depend on V and stays at 128.
    return {to_byte(differences_red(d, 0.5f, v)), to_byte(0.5f + d.g_v * v), 128};
}

Rgb8 ypbpr_pb_color(float t) {
    const float pb = t - 0.5f;
    const ColorDifferences& d = ypbpr_differences;
    return {128, to_byte(0.5f + d.g_u * pb), to_byte(differences_blue(d, 0.5f, pb))};
}

Rgb8 ypbpr_pr_color(float t) {
    const float pr = t - 0.5f;
    const ColorDifferences& d = ypbpr_differences;
    return {to_byte(differences_red(d, 0.5f, pr)), to_byte(0.5f + d.g_v * pr), 128};
}

SliderSet yuv_rows(const ColorState& s, const Current& cur) {
    // Undoes the mapping in set_channel: U = 0 gives 0.5. The knob color is computed from this
    // position by the function that colors the track ends, because the track does not show the
    // current color.
    const float pu = (s.yuv_u + yuv_u_max) / (2.0f * yuv_u_max);
    const float pv = (s.yuv_v + yuv_v_max) / (2.0f * yuv_v_max);
    return {row("Y", fixed2(s.yuv_y), s.yuv_y, two_colors(black, white), opaque(gray8(s.yuv_y))),
            row("U", fixed2(s.yuv_u), pu, two_stops(yuv_u_color(0), yuv_u_color(1)), opaque(yuv_u_color(pu))),
            row("V", fixed2(s.yuv_v), pv, two_stops(yuv_v_color(0), yuv_v_color(1)), opaque(yuv_v_color(pv))),
            alpha_row(s, cur)};
}

SliderSet ypbpr_rows(const ColorState& s, const Current& cur) {
    // Shifts -0.5..0.5 to 0..1, so a stored 0.25 puts the knob at 0.75.
    const float pb = s.ypbpr_pb + 0.5f;
    const float pr = s.ypbpr_pr + 0.5f;
    return {row("Y", fixed2(s.ypbpr_y), s.ypbpr_y, two_colors(black, white), opaque(gray8(s.ypbpr_y))),
            row("Pb", fixed2(s.ypbpr_pb), pb, two_stops(ypbpr_pb_color(0), ypbpr_pb_color(1)),
                opaque(ypbpr_pb_color(pb))),
            row("Pr", fixed2(s.ypbpr_pr), pr, two_stops(ypbpr_pr_color(0), ypbpr_pr_color(1)),
                opaque(ypbpr_pr_color(pr))),
            alpha_row(s, cur)};
}

Rgb8 xyz8(double x, double y, double z) { return to_rgb8(xyz_to_rgb(x, y, z)); }

SliderSet xyz_rows(const ColorState& s, const Current& cur) {
    const double ref = xyz_reference;
    // Divided in double and narrowed only for the position; X equal to xyz_x_span gives 1.
    const float px = static_cast<float>(s.xyz_x / xyz_x_span);
    const float py = static_cast<float>(s.xyz_y);
    const float pz = static_cast<float>(s.xyz_z / xyz_z_span);
    // Each track holds the other two coordinates at the reference, whatever the color. The knobs
    // are therefore colored from their own coordinate and the same reference, not from the current
    // color.
    return {row("X", fixed2(s.xyz_x), px, two_stops(xyz8(0, ref, ref), xyz8(xyz_x_span, ref, ref)),
                opaque(xyz8(px * xyz_x_span, ref, ref))),
            row("Y", fixed2(s.xyz_y), py, two_stops(xyz8(ref, 0, ref), xyz8(ref, 1, ref)),
                opaque(xyz8(ref, py, ref))),
            row("Z", fixed2(s.xyz_z), pz, two_stops(xyz8(ref, ref, 0), xyz8(ref, ref, xyz_z_span)),
                opaque(xyz8(ref, ref, pz * xyz_z_span))),
            alpha_row(s, cur)};
}

// The x and y tracks sweep one chromaticity coordinate at luminance 0.5.
Rgb8 xyy_x_color(double t) {
    // x may be 0 here, since only y is a divisor in the conversion to XYZ.
    const Xyz xyz = xyy_to_xyz(t, 0.33, xyy_reference_lum);
    return xyz8(xyz.x, xyz.y, xyz.z);
}

Rgb8 xyy_y_color(double t) {
    // The track starts at t = 0, where y would be 0 and the division by it not finite. The floor
    // equals min_xyy_chromaticity in set_channel.cpp.
    const Xyz xyz = xyy_to_xyz(0.31, std::max(t, 0.0001), xyy_reference_lum);
    return xyz8(xyz.x, xyz.y, xyz.z);
}

SliderSet xyy_rows(const ColorState& s, const Current& cur) {
    // Both tracks are the same for every color. The middle stop is a real conversion at 0.5,
    // because the color does not change linearly along the coordinate.
    const GradientPixels x_track = three_stops(0.5f, xyy_x_color(0), xyy_x_color(0.5), xyy_x_color(1));
    const GradientPixels y_track = three_stops(0.5f, xyy_y_color(0), xyy_y_color(0.5), xyy_y_color(1));
    const float lum = static_cast<float>(s.xyy_lum);
    return {row("x", fixed2(s.xyy_x), static_cast<float>(s.xyy_x), x_track, opaque(xyy_x_color(s.xyy_x))),
            row("y", fixed2(s.xyy_y), static_cast<float>(s.xyy_y), y_track, opaque(xyy_y_color(s.xyy_y))),
            row("Y", fixed2(s.xyy_lum), lum, two_colors(black, white), opaque(gray8(lum))),
            alpha_row(s, cur)};
}

SliderSet munsell_rows(const ColorState& s, const Current& cur) {
    const float m = s.munsell_hue, v = s.munsell_value, c = s.munsell_chroma;
    const auto munsell8 = [](float mm, float vv, float cc) { return to_rgb8(munsell_to_rgb(mm, vv, cc)); };
    // Hue has no row and is held in both tracks. Value runs 0 to 10, so 5 sits at position 0.5.
    // Alpha comes third, at the index alpha_row_of gives it.
    return {row("V", fixed2(v), v / 10.0f, two_stops(munsell8(m, 0, c), munsell8(m, 10, c)), cur.knob),
            row("C", fixed2(c), c / munsell_max_chroma, two_stops(munsell8(m, v, 0), munsell8(m, v, munsell_max_chroma)), cur.knob),
            alpha_row(s, cur), empty_row()};
}

}  // namespace

// Expects the stops in ascending order of position; they are not sorted here. An empty list
// returns the zeroed buffer, which is fully transparent.
GradientPixels gradient_from_stops(std::span<const GradientStop> stops) {
    GradientPixels out{};
    const int count = static_cast<int>(stops.size());
    if (count == 0) return out;
    for (int i = 0; i < slider_gradient_width; ++i) {
        const float t = pixel_t(i);
        // Finds the last stop that lies before t. With stops at 0, 0.5 and 1, t = 0.75 ends at j =
        // 1 and blends halfway from the second stop to the third.
        int j = 0;
        while (j + 1 < count && t > stops[j + 1].position) ++j;
        // Past the last stop both ends are that stop, so its color continues and no index leaves
        // the list.
        const int n = std::min(j + 1, count - 1);
        const GradientStop& a = stops[j];
        const GradientStop& b = stops[n];
        // The test avoids a division by zero when both ends share a position, as with a single
        // stop. The clamp holds pixels before the first stop at its color.
        const float f = b.position > a.position
                            ? std::clamp((t - a.position) / (b.position - a.position), 0.0f, 1.0f)
                            : 0.0f;
        const auto mix = [f](uint8_t from, uint8_t to) {
            // Blended as floats, since the difference is negative when the channel falls. The cast
            // cuts the fraction off: halfway from 10 to 21 is 15.5 and gives 15.
            const float from_f = from, to_f = to;
            return static_cast<uint8_t>(std::clamp(from_f + (to_f - from_f) * f, 0.0f, 255.0f));
        };
        out[i * 4 + 0] = mix(a.r, b.r);
        out[i * 4 + 1] = mix(a.g, b.g);
        out[i * 4 + 2] = mix(a.b, b.b);
        out[i * 4 + 3] = 255;
    }
    return out;
}

// Blends alpha like the color channels, which the stop version cannot do because its stops carry
// no alpha. The clamp keeps the value inside the byte range before the cast, which truncates: 0 to
// 1 at t = 0.5 gives 127.
GradientPixels gradient_two(const Rgba& from, const Rgba& to) {
    GradientPixels out{};
    for (int i = 0; i < slider_gradient_width; ++i) {
        const float t = pixel_t(i);
        const auto mix = [t](float a, float b) {
            return static_cast<uint8_t>(std::clamp((a + t * (b - a)) * 255.0f, 0.0f, 255.0f));
        };
        out[i * 4 + 0] = mix(from.r, to.r);
        out[i * 4 + 1] = mix(from.g, to.g);
        out[i * 4 + 2] = mix(from.b, to.b);
        out[i * 4 + 3] = mix(from.a, to.a);
    }
    return out;
}

GradientPixels alpha_gradient(uint8_t r, uint8_t g, uint8_t b) {
    const float rf = r / 255.0f, gf = g / 255.0f, bf = b / 255.0f;
    // Both ends have the same color, so only alpha changes along the strip and the color is not
    // premultiplied by it.
    return gradient_two({rf, gf, bf, 0.0f}, {rf, gf, bf, 1.0f});
}

SliderSet build_sliders(ColorFormat format, const ColorState& state) {
    Current cur;
    cur.rgb = state.current_rgb();
    // The order counts: the byte color comes from rgb, and the knob below comes from the byte
    // color.
    cur.rgb8 = to_rgb8(cur.rgb);
    cur.alpha8 = to_byte(state.alpha);
    cur.knob = opaque(cur.rgb8);
    switch (format) {
        case ColorFormat::RGBA:
        case ColorFormat::HEX: return rgb_rows(state, cur);
        case ColorFormat::HSL:
        case ColorFormat::HSLA: return hsl_rows(state, cur);
        case ColorFormat::HSB: return hsb_rows(state, cur);
        case ColorFormat::CMYK: return cmyk_rows(state, cur);
        case ColorFormat::HWB: return hwb_rows(state, cur);
        case ColorFormat::OKLCH: return oklch_rows(state, cur);
        case ColorFormat::LAB: return lab_rows(state, cur);
        case ColorFormat::GRAY: return gray_rows(state, cur);
        case ColorFormat::YUV: return yuv_rows(state, cur);
        case ColorFormat::YPBPR: return ypbpr_rows(state, cur);
        case ColorFormat::XYZ: return xyz_rows(state, cur);
        case ColorFormat::XYY: return xyy_rows(state, cur);
        case ColorFormat::MUNSELL: return munsell_rows(state, cur);
    }
    // Reached only by a value that is none of the listed formats; the caller still gets four
    // drawable rows.
    return {empty_row(), empty_row(), empty_row(), empty_row()};
}
