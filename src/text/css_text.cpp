/*
 * Writes a color as CSS text. make_css_text chooses the function name and channels for the format,
 * the helpers shorten each number, and css_call joins the parts and decides about the alpha. HSL,
 * HWB and OKLCH print fields stored in the color record, while LAB and XYZ are worked out afresh
 * from its current RGB.
 */
#include "text/css_text.h"

#include "color/css_spaces.h"
#include "color/number_text.h"
#include "text/value_text.h"

namespace {

// Fixed point without the zeros a CSS reader does not need: "30", "0.5",
// "-12.25"; a value that rounds to zero is "0" without a sign.
std::string short_number(double value, int decimals) {
    std::string text = format_fixed(value, decimals);
    // Zeros are cut only when there is a dot; otherwise "100" with no decimals would shrink to
    // "1".
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0') text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    // Cutting has already turned "-0.00" into "-0", so one comparison serves any number of
    // decimals.
    if (text == "-0") text = "0";
    return text;
}

std::string percent(float fraction) { return short_number(fraction * 100.0, 2) + "%"; }

// "name(a b c)" or "name(a b c / alpha)" when the color is not opaque.
std::string css_call(std::string_view name, const std::string& channels, uint8_t alpha_byte,
                     float alpha) {
    std::string text(name);
    text += '(';
    text += channels;
    // The byte decides and the float is printed: an alpha just below 1 whose byte is 255 is left
    // out.
    if (alpha_byte != 255) text += " / " + short_number(alpha, 3);
    text += ')';
    return text;
}

}  // namespace

std::optional<std::string> make_css_text(ColorFormat format, const ColorState& c) {
    const Rgba8 rgba = c.current_rgba8();
    const auto call = [&](std::string_view name, const std::string& channels) {
        return css_call(name, channels, rgba.a, c.alpha);
    };
    switch (format) {
    case ColorFormat::RGBA:
        return call("rgb", std::to_string(rgba.r) + " " + std::to_string(rgba.g) + " " +
                               std::to_string(rgba.b));
    case ColorFormat::HEX:
        return make_hex_label(rgba.r, rgba.g, rgba.b, rgba.a);
    case ColorFormat::HSL:
    // Shares the HSL output, because css_call adds the alpha by its value, not by the format.
    case ColorFormat::HSLA:
        return call("hsl", short_number(c.hsl_h, 2) + " " + percent(c.hsl_s) + " " +
                               percent(c.hsl_l));
    case ColorFormat::HWB:
        return call("hwb", short_number(c.hwb_h, 2) + " " + percent(c.hwb_w) + " " +
                               percent(c.hwb_b));
    case ColorFormat::LAB: {
        const Rgb rgb = c.current_rgb();
        // The XYZ matrix applies to linear light, so the sRGB curve has to be undone first.
        const LinearRgb linear{srgb_decode(rgb.r), srgb_decode(rgb.g), srgb_decode(rgb.b)};
        const Lab lab = xyz_d65_to_lab_d50(css_linear_to_xyz(linear));
        return call("lab", short_number(lab.l, 2) + " " + short_number(lab.a, 2) + " " +
                               short_number(lab.b, 2));
    }
    case ColorFormat::OKLCH:
        // Lightness and chroma are small fractions and need four decimals, where degrees manage
        // with two.
        return call("oklch", short_number(c.oklch_l, 4) + " " + short_number(c.oklch_c, 4) +
                                 " " + short_number(c.oklch_h, 2));
    case ColorFormat::XYZ: {
        const Rgb rgb = c.current_rgb();
        const LinearRgb linear{srgb_decode(rgb.r), srgb_decode(rgb.g), srgb_decode(rgb.b)};
        const Xyz xyz = css_linear_to_xyz(linear);
        return call("color", "xyz-d65 " + short_number(xyz.x, 4) + " " + short_number(xyz.y, 4) +
                                 " " + short_number(xyz.z, 4));
    }
    // A newly added format ends up here without a compiler warning until it gets a case.
    default:
        return std::nullopt;
    }
}
