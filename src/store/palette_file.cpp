#include "store/palette_file.h"

#include <optional>

#include "store/byte_color.h"
#include "store/text_file.h"
#include "store/text_lines.h"

Palette parse_palette_text(std::string_view text) {
    Palette palette;
    const std::vector<std::string_view> lines = split_lines(text);
    for (size_t k = 0; k < lines.size() && k < palette.slots.size(); ++k) {
        const std::optional<ByteColor> color = parse_byte_color(lines[k]);
        if (!color) continue;
        palette.slots[k] = PaletteSlot{true, color->r, color->g, color->b, color->a.value_or(255)};
    }
    return palette;
}

std::string palette_text(const Palette& palette) {
    std::string text;
    text.reserve(palette.slots.size() * 18);
    for (const PaletteSlot& slot : palette.slots) {
        if (!slot.filled) {
            text += "-\n";
            continue;
        }
        text += std::to_string(slot.r) + ", " + std::to_string(slot.g) + ", " +
                std::to_string(slot.b) + ", " + std::to_string(slot.a) + "\n";
    }
    return text;
}

void load_palette(Palette& palette, const std::filesystem::path& path) {
    const std::optional<std::string> text = read_text_file(path);
    palette = text ? parse_palette_text(*text) : Palette{};
}

bool save_palette(const Palette& palette, const std::filesystem::path& path) {
    return replace_file(path, palette_text(palette));
}
