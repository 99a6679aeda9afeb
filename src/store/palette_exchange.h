// The palette in other programs' terms: export as a GIMP palette (GIMP,
// Inkscape and Krita read it), CSS custom properties, a hex list or JSON;
// import from a GIMP palette, a hex list or any CSS text.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "store/palette.h"

enum class PaletteExportFormat { gpl, css, hex, json };

std::optional<PaletteExportFormat> palette_export_format_named(std::string_view name);

// The filled slots in slot order, each named by its slot number counted
// from 1. GPL has no alpha and drops it.
std::string export_palette(const Palette& palette, PaletteExportFormat format);

struct PaletteColor {
    uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const PaletteColor&) const = default;
};

// Why a text is not a palette: the line (counted from 1) and what is wrong.
struct PaletteReadError {
    std::size_t line = 0;
    std::string reason;
};

// The colors of a palette file in file order: a GIMP palette (first line
// "GIMP Palette"), a hex list (one color per line, "#" optional, comments
// after ";" or "//") or CSS (every color in a declaration's value).
std::variant<std::vector<PaletteColor>, PaletteReadError> read_palette_colors(
    std::string_view text);

struct PaletteImport {
    Palette palette;
    std::size_t placed = 0;  // colors that found a slot; the rest did not fit
};

// Puts the colors into the empty slots in slot order, or with `replace` into
// slots 0, 1, ... with every other slot emptied.
PaletteImport import_palette_colors(const Palette& palette,
                                    const std::vector<PaletteColor>& colors, bool replace);
