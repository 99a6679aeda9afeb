/*
 * Picks label colors that stay readable over the area and builds the overlay texts; the grid color
 * first works out the plane's color at the label's point, then leaves the choice of black or white
 * to the shared luma test.
 */
#include "app/area_labels.h"

#include "color/color_state.h"
#include "color/munsell.h"
#include "color/number_text.h"

namespace {

// Above this luma a label is drawn black.
constexpr float light_luma = 0.55f;
constexpr float black_label_share = 0.85f;

}  // namespace

Rgba contrast_label_color(const Rgb& under, float strength) {
    const float under_luma = luma(bt601_luma, under.r, under.g, under.b);
    // At strength 0.8 a black label gets alpha 0.85 * 0.8 = 0.68, a white one the full 0.8.
    if (under_luma > light_luma) return {0, 0, 0, black_label_share * strength};
    return {1, 1, 1, strength};
}

Rgba grid_label_color(ColorFormat format, const ColorState& color, float fx, float fy,
                      float strength, bool dimming) {
    // Magenta grows upwards while fy grows downwards, so fy 0.25 stands for magenta 0.75.
    if (format == ColorFormat::CMYK)
        return contrast_label_color(cmyk_to_rgb(fx, 1 - fy, color.cmyk_y, color.cmyk_k), strength);
    if (dimming && fx + fy > 1) return contrast_label_color({0, 0, 0}, strength);
    return contrast_label_color(hwb_to_rgb(color.hsv_h, fx, fy), strength);
}

std::string signed_axis_label(float value) {
    const std::string text = format_fixed(value, 1);
    return value > 0 ? "+" + text : text;
}

MunsellCentreTexts munsell_centre_texts(const ColorState& color) {
    return {munsell_hue_text(color.munsell_hue),
            munsell_value_chroma_text(color.munsell_value, color.munsell_chroma)};
}
