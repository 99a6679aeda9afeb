/*
 * Finds a name by using the format as an array index, and a format by searching all_formats for
 * its name.
 */
#include "text/format_catalogue.h"

namespace {

// The order must follow the enumerator values of ColorFormat, or formats would swap names.
constexpr std::array<std::string_view, color_format_count> format_names = {
    "RGBA", "HEX", "HSL", "HSLA", "HSB", "CMYK", "HWB", "OKLCH",
    "LAB", "GRAY", "YUV", "YPBPR", "XYZ", "XYY", "MUNSELL"};

}  // namespace

std::string_view format_name(ColorFormat format) {
    const auto index = static_cast<std::size_t>(format);
    return index < format_names.size() ? format_names[index] : std::string_view{};
}

std::optional<ColorFormat> format_from_name(std::string_view name) {
    for (ColorFormat format : all_formats) {
        if (format_name(format) == name) return format;
    }
    return std::nullopt;
}
