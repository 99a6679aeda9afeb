/*
 * Converts between RGB and Munsell numbers by way of HSV, and writes the numbers as text. Chroma
 * and saturation are tied by one curve used in both directions, and munsell_hue_text builds on
 * munsell_designation.
 */
#include "color/munsell.h"

#include <algorithm>
#include <cmath>

#include "color/number_text.h"

namespace {

// chroma = 12 S / (1 - S): chroma 12 is saturation 0.5.
constexpr float chroma_scale = 12.0f;

}  // namespace

Munsell rgb_to_munsell(float r, float g, float b) {
    const Hsv hsv = rgb_to_hsv(r, g, b);
    // The first case avoids dividing by zero at saturation 1. The cap is reached much earlier, at
    // 30 / 42 or about 0.714, so higher saturations do not survive a round trip.
    const float chroma =
        hsv.s >= 0.999f ? munsell_max_chroma : std::min(chroma_scale * hsv.s / (1.0f - hsv.s), munsell_max_chroma);
    return {hsv.h / munsell_hue_degrees, 10.0f * hsv.v, chroma};
}

MunsellSaturationValue munsell_saturation_value(float value, float chroma) {
    return {std::clamp(chroma / (chroma_scale + chroma), 0.0f, 1.0f), std::clamp(value / 10.0f, 0.0f, 1.0f)};
}

Rgb munsell_to_rgb(float hue, float value, float chroma) {
    const MunsellSaturationValue sv = munsell_saturation_value(value, chroma);
    return hsv_to_rgb(hue * munsell_hue_degrees, sv.saturation, sv.value);
}

MunsellDesignation munsell_designation(float hue) {
    // fmod keeps the sign, so a negative hue is lifted by one turn.
    float h = std::fmod(hue, 100.0f);
    if (h < 0.0f) h += 100.0f;
    const float tens = h / 10.0f;
    int family = tens > 0.0f ? static_cast<int>(tens) % 10 : 0;
    float step = std::fmod(h, 10.0f);
    // A step below 0.05 would print as "0.0". Hue 20.02 becomes step 10 of family 1, "10.0YR".
    if (step < 0.05f) {
        step = 10.0f;
        family = (family + 9) % 10;
    }
    return {step, family};
}

std::string munsell_hue_text(float hue) {
    const MunsellDesignation d = munsell_designation(hue);
    return format_fixed(d.step, 1) + std::string(munsell_family_names[d.family]);
}

std::string munsell_value_chroma_text(float value, float chroma) {
    return format_fixed(value, 1) + " / " + format_fixed(chroma, 1);
}
