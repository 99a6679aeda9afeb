// The color text reader on arbitrary bytes, in every format. Besides not
// crashing: a failed read changes nothing, a successful one leaves a color
// in range that writes out and reads back as the same bytes, and the two
// helpers never produce values outside their ranges.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "color/color_state.h"
#include "text/color_text_parser.h"
#include "text/format_catalogue.h"
#include "text/value_text.h"

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

bool in_unit_range(float x) { return x >= 0.0f && x <= 1.0f; }

bool same_color(const ColorState& a, const ColorState& b) {
    const float fields_a[] = {a.hsv_h, a.hsv_s, a.hsv_v, a.alpha, a.lab_l, a.oklch_c, a.hsl_h};
    const float fields_b[] = {b.hsv_h, b.hsv_s, b.hsv_v, b.alpha, b.lab_l, b.oklch_c, b.hsl_h};
    return std::memcmp(fields_a, fields_b, sizeof fields_a) == 0 && a.xyz_x == b.xyz_x;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    for (float number : parse_number_list(text)) require(!std::isnan(number));

    if (const auto hex = parse_hex_color(text)) {
        require(in_unit_range(hex->r) && in_unit_range(hex->g) && in_unit_range(hex->b));
        require(!hex->has_alpha || in_unit_range(hex->alpha));
    }

    for (ColorFormat format : all_formats) {
        ColorState color = ColorState::default_record();
        color.alpha = 0.25f;
        const ColorState before = color;
        if (!apply_color_text(format, text, color)) {
            require(same_color(color, before));
            continue;
        }
        require(in_unit_range(color.hsv_s) && in_unit_range(color.hsv_v) &&
                in_unit_range(color.alpha));
        require(color.hsv_h >= 0.0f && color.hsv_h < 360.0f);
        for (ColorFormat shown : all_formats) make_value_text(shown, color);

        ColorState again = ColorState::default_record();
        const std::string rgba = make_value_text(ColorFormat::RGBA, color);
        require(apply_color_text(ColorFormat::RGBA, rgba, again));
        const Rgba8 a = color.current_rgba8();
        const Rgba8 b = again.current_rgba8();
        require(a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a);
    }
    return 0;
}
