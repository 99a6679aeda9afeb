/*
 * Reduces the format, the 8-bit color and the color's cached channel values to an array of
 * integers, and rebuilds the sliders only when that array differs from the last one. The
 * comparison, the stored array and the resulting sliders all live in the app state's current color
 * data. On a change the new array is stored, the sliders are built again and their pixels are
 * uploaded into textures that must already exist.
 */
#include "app/slider_rebuild.h"

#include <cmath>
#include <limits>

#include "app/frame_steps.h"
#include "color/sliders.h"
#include "shell/gfx.h"

namespace {

// Quanta of the cached values: tenths of a degree, and steps fine enough
// for two decimals of a percentage (or three of OKLCH and Munsell).
constexpr double hue_quantum = 10;
// One step is a hundredth of a percent: 0.12345 becomes 1234.
constexpr double fraction_quantum = 10000;
constexpr double lab_quantum = 10;
constexpr double oklch_quantum = 1000;
constexpr double munsell_quantum = 1000;

}  // namespace

// Integers make the comparison steady: changes smaller than one step usually leave the result
// alone, and a NaN, which never equals itself, can't force a rebuild on each call.
int64_t quantise(double value, double quantum) {
    const double scaled = value * quantum;
    // NaN would fail both range checks below and reach the cast, where converting it is undefined.
    if (std::isnan(scaled)) return 0;
    // 2^63 is exact as a double; anything at or beyond it saturates.
    constexpr double limit = 9223372036854775808.0;
    if (scaled >= limit) return std::numeric_limits<int64_t>::max();
    if (scaled <= -limit) return std::numeric_limits<int64_t>::min();
    // The cast drops the fraction, so with a quantum of 10 both -0.09 and 0.09 become 0.
    return static_cast<int64_t>(scaled);
}

// The order of the entries matters only in that it is the same for each snapshot. A newly cached
// channel value needs an entry here and a larger slider_snapshot_size; an array size too large for
// the list would just leave zeros at the end.
SliderSnapshot make_slider_snapshot(ColorFormat format, const Rgba8& rgba8,
                                    const ColorState& c) {
    return SliderSnapshot{
        static_cast<int64_t>(format),
        rgba8.r,
        rgba8.g,
        rgba8.b,
        rgba8.a,
        quantise(c.hsv_h, hue_quantum),
        quantise(c.hsv_s, fraction_quantum),
        quantise(c.hsv_v, fraction_quantum),
        quantise(c.hsl_h, hue_quantum),
        quantise(c.hsl_s, fraction_quantum),
        quantise(c.hsl_l, fraction_quantum),
        quantise(c.cmyk_c, fraction_quantum),
        quantise(c.cmyk_m, fraction_quantum),
        quantise(c.cmyk_y, fraction_quantum),
        quantise(c.cmyk_k, fraction_quantum),
        quantise(c.hwb_h, hue_quantum),
        quantise(c.hwb_w, fraction_quantum),
        quantise(c.hwb_b, fraction_quantum),
        quantise(c.lab_l, lab_quantum),
        quantise(c.lab_a, lab_quantum),
        quantise(c.lab_b, lab_quantum),
        quantise(c.oklch_l, oklch_quantum),
        quantise(c.oklch_c, oklch_quantum),
        quantise(c.oklch_h, hue_quantum),
        quantise(c.yuv_y, fraction_quantum),
        quantise(c.yuv_u, fraction_quantum),
        quantise(c.yuv_v, fraction_quantum),
        quantise(c.ypbpr_y, fraction_quantum),
        quantise(c.ypbpr_pb, fraction_quantum),
        quantise(c.ypbpr_pr, fraction_quantum),
        quantise(c.xyz_x, fraction_quantum),
        quantise(c.xyz_y, fraction_quantum),
        quantise(c.xyz_z, fraction_quantum),
        quantise(c.xyy_x, fraction_quantum),
        quantise(c.xyy_y, fraction_quantum),
        quantise(c.xyy_lum, fraction_quantum),
        quantise(c.munsell_hue, hue_quantum),
        quantise(c.munsell_value, munsell_quantum),
        quantise(c.munsell_chroma, munsell_quantum),
    };
}

void rebuild_sliders_if_changed(AppState& app, const Rgba8& rgba8) {
    const SliderSnapshot snapshot = make_slider_snapshot(app.current.format, rgba8, app.current.color);
    if (snapshot == app.current.slider_snapshot) return;
    app.current.slider_snapshot = snapshot;
    app.current.sliders = build_sliders(app.current.format, app.current.color);
    for (int i = 0; i < slider_count; ++i) {
        // No size is passed along, so each slider's pixels must cover the whole texture, which
        // startup creates slider_width wide and 1 high.
        shell::update_texture(app.textures.sliders[i], app.current.sliders[i].pixels.data());
    }
}
