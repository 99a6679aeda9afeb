/*
 * Writes a color as text, one layout per format, and lays out the value field around it. The
 * number helpers fix the decimals, so each layout only picks fields, order and separators. Most
 * formats read components that ColorState already holds, while the 8-bit forms and gray go through
 * its current RGB. The field text is built from a value text the caller passes in, so the two must
 * be made for the same format. Nothing is kept between calls.
 */
#include "text/value_text.h"

#include "color/number_text.h"
#include "text/format_catalogue.h"

namespace {

constexpr float percent = 100.0f;

std::string fixed2(double value) { return format_fixed(value, 2); }
std::string fixed3(double value) { return format_fixed(value, 3); }
// Takes a fraction, not a percentage: 0.5 becomes "50.00%".
std::string pct(float fraction) { return fixed2(fraction * percent) + "%"; }

// "{:.2}, {:.2}, {:.2}"
std::string three_numbers(double a, double b, double c) {
    return fixed2(a) + ", " + fixed2(b) + ", " + fixed2(c);
}

}  // namespace

std::string make_hex6(uint8_t r, uint8_t g, uint8_t b) {
    std::string text = "#";
    // Channel order sets digit order: 16, 128, 0 gives "#108000".
    for (uint8_t channel : {r, g, b}) text += format_hex2(channel);
    return text;
}

std::string make_hex_label(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    std::string text = make_hex6(r, g, b);
    // Full opacity adds no digits; 16, 128, 0 with alpha 128 gives "#10800080".
    if (a != 255) text += format_hex2(a);
    return text;
}

std::string make_value_text(ColorFormat format, const ColorState& c) {
    switch (format) {
    case ColorFormat::RGBA: {
        const auto rgba = c.current_rgba8();
        return std::to_string(rgba.r) + ", " + std::to_string(rgba.g) + ", " +
               std::to_string(rgba.b) + ", " + std::to_string(rgba.a);
    }
    case ColorFormat::HEX: {
        const auto rgb = c.current_rgb8();
        return make_hex6(rgb.r, rgb.g, rgb.b);
    }
    case ColorFormat::HSL:
        return fixed2(c.hsl_h) + ", " + pct(c.hsl_s) + ", " + pct(c.hsl_l);
    case ColorFormat::HSLA:
        // Alpha is written as a plain fraction here, whereas the RGBA case writes its 8-bit value.
        return fixed2(c.hsl_h) + ", " + pct(c.hsl_s) + ", " + pct(c.hsl_l) + ", " +
               fixed2(c.alpha);
    case ColorFormat::HSB:
        return fixed2(c.hsv_h) + ", " + pct(c.hsv_s) + ", " + pct(c.hsv_v);
    case ColorFormat::CMYK:
        return pct(c.cmyk_c) + ", " + pct(c.cmyk_m) + ", " + pct(c.cmyk_y) + ", " +
               pct(c.cmyk_k);
    case ColorFormat::HWB:
        // HWB and OKLCH separate their numbers with spaces, the other lists with commas.
        return fixed2(c.hwb_h) + " " + pct(c.hwb_w) + " " + pct(c.hwb_b);
    case ColorFormat::OKLCH:
        // Lightness and chroma span small ranges, so they get a third decimal; hue is in degrees
        // and needs two.
        return fixed3(c.oklch_l) + " " + fixed3(c.oklch_c) + " " + fixed2(c.oklch_h);
    case ColorFormat::LAB:
        return three_numbers(c.lab_l, c.lab_a, c.lab_b);
    case ColorFormat::GRAY: {
        const Rgb rgb = c.current_rgb();
        return std::to_string(gray_level(rgb.r, rgb.g, rgb.b));
    }
    case ColorFormat::YUV:
        return three_numbers(c.yuv_y, c.yuv_u, c.yuv_v);
    case ColorFormat::YPBPR:
        return three_numbers(c.ypbpr_y, c.ypbpr_pb, c.ypbpr_pr);
    case ColorFormat::XYZ:
        return three_numbers(c.xyz_x, c.xyz_y, c.xyz_z);
    case ColorFormat::XYY:
        // The two chromaticity coordinates come first and the luminance last.
        return three_numbers(c.xyy_x, c.xyy_y, c.xyy_lum);
    case ColorFormat::MUNSELL:
        return three_numbers(c.munsell_hue, c.munsell_value, c.munsell_chroma);
    }
    // Reached only by a value that matches no case. Without a default label, a compiler can warn
    // when a new format lacks one.
    return {};
}

std::string make_value_field_text(ColorFormat format, std::string_view value_text,
                                  bool editing, std::string_view edit_text) {
    // Editing wins over the format, so even an empty entry is shown as typed, without the name
    // around it.
    if (editing) return std::string(edit_text);
    if (format == ColorFormat::HEX) return std::string(value_text);
    std::string text(format_name(format));
    text += '(';
    text += value_text;
    text += ')';
    return text;
}
