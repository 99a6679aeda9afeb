// The byte-color line reader and the two file readers on arbitrary bytes.
// Besides not crashing, whatever they accept must write back as text that
// reads to the same value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "color/color_format.h"
#include "store/byte_color.h"
#include "store/palette_file.h"
#include "store/state_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    if (const auto color = parse_byte_color(bytes)) {
        std::string line = std::to_string(color->r) + ", " + std::to_string(color->g) + ", " +
                           std::to_string(color->b);
        if (color->a) line += ", " + std::to_string(*color->a);
        if (parse_byte_color(line) != color) std::abort();
    }

    const Palette palette = parse_palette_text(bytes);
    const std::string written = palette_text(palette);
    if (palette_text(parse_palette_text(written)) != written) std::abort();

    if (const auto record = parse_state_text(bytes)) {
        if (record->format >= color_format_count || record->always_on_top > 1 ||
            record->dim_out_of_range > 1) {
            std::abort();
        }
        if (parse_state_text(state_text(*record)) != record) std::abort();
    }
    return 0;
}
