/*
 * Turns a palette into text for other programs and reads colors back out of such text, without
 * touching the disk. Export picks one text builder by format, and each builder skips the empty
 * slots. Reading takes the GIMP format when the first line announces it, otherwise tries a plain
 * hex list and then CSS. Placing the colors into slots is a separate last step, so a caller can
 * look at what was read before it changes a palette.
 */
#include "store/palette_exchange.h"

#include <algorithm>
#include <charconv>

#include "color/convert.h"
#include "color/number_text.h"
#include "store/text_lines.h"
#include "text/css_color.h"

namespace {

// Written as the first line of an export and compared with the first line on reading, so both uses
// have to keep the same text.
constexpr std::string_view gpl_magic = "GIMP Palette";

std::string slot_name(std::size_t index) { return std::to_string(index + 1); }

std::string hex8(const PaletteSlot& slot) {
    std::string text = "#";
    for (uint8_t channel : {slot.r, slot.g, slot.b, slot.a}) text += format_hex2(channel);
    return text;
}

std::string lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// "%3d": GIMP lines its numbers up so.
std::string padded3(uint8_t value) {
    // A uint8_t has at most three digits, so the subtraction below cannot go under zero: 7 gets
    // two spaces in front, 255 gets none.
    std::string text = std::to_string(value);
    return std::string(3 - text.size(), ' ') + text;
}

std::string gpl_text(const Palette& palette) {
    std::size_t filled = 0;
    for (const PaletteSlot& slot : palette.slots) filled += slot.filled ? 1 : 0;
    std::string text = std::string(gpl_magic) + "\nName: Zedudoz\n# " + std::to_string(filled) +
                       " colors from the Zedudoz Color Picker palette, named by slot\n";
    for (std::size_t i = 0; i < palette.slots.size(); ++i) {
        const PaletteSlot& s = palette.slots[i];
        if (!s.filled) continue;
        text += padded3(s.r) + " " + padded3(s.g) + " " + padded3(s.b) + "\tslot" + slot_name(i) +
                "\n";
    }
    return text;
}

std::string css_text(const Palette& palette) {
    std::string text = ":root {\n";
    for (std::size_t i = 0; i < palette.slots.size(); ++i) {
        const PaletteSlot& s = palette.slots[i];
        // Numbers follow the slot, not the count of colors: with slots 0 and 2 filled the names
        // end in 1 and 3.
        if (s.filled) text += "  --zedudoz-" + slot_name(i) + ": " + lower(hex8(s)) + ";\n";
    }
    return text + "}\n";
}

std::string hex_text(const Palette& palette) {
    std::string text;
    for (const PaletteSlot& s : palette.slots) {
        // Empty slots leave no line, so a list that is read back closes the gaps.
        if (s.filled) text += hex8(s) + "\n";
    }
    return text;
}

std::string json_text(const Palette& palette) {
    std::string text = "[";
    bool first = true;
    for (std::size_t i = 0; i < palette.slots.size(); ++i) {
        const PaletteSlot& s = palette.slots[i];
        if (!s.filled) continue;
        // The separator goes ahead of an entry, since JSON allows no comma after the last one.
        // With no slot filled, first stays true and the result is "[]".
        text += first ? "\n" : ",\n";
        first = false;
        text += "  {\"slot\": " + slot_name(i) + ", \"hex\": \"" + hex8(s) + "\", \"rgba\": [" +
                std::to_string(s.r) + ", " + std::to_string(s.g) + ", " + std::to_string(s.b) +
                ", " + std::to_string(s.a) + "]}";
    }
    return text + (first ? "]\n" : "\n]\n");
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

std::string_view trim(std::string_view text) {
    while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
    return text;
}

std::optional<PaletteColor> color_of_css(std::string_view text) {
    const std::optional<ParsedColor> css = parse_css_color(text);
    if (!css) return std::nullopt;
    return PaletteColor{to_byte(css->r), to_byte(css->g), to_byte(css->b), to_byte(css->alpha)};
}

// "R G B" and an optional name, the numbers 0..255 apart by white space.
std::optional<PaletteColor> gpl_color_line(std::string_view line) {
    int channels[3];
    for (int& channel : channels) {
        // std::from_chars skips no leading white space, so it has to go first. An exhausted line
        // then fails as a missing number.
        line = trim(line);
        const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), channel);
        if (error != std::errc() || channel < 0 || channel > 255) return std::nullopt;
        line.remove_prefix(static_cast<std::size_t>(end - line.data()));
        // A number must end at white space or at the end of the line: "255,0,0" and "12.5 0 0" are
        // refused here rather than read as far as they go.
        if (!line.empty() && !is_space(line.front())) return std::nullopt;
    }
    return PaletteColor{static_cast<uint8_t>(channels[0]), static_cast<uint8_t>(channels[1]),
                        static_cast<uint8_t>(channels[2]), 255};
}

using ReadResult = std::variant<std::vector<PaletteColor>, PaletteReadError>;

ReadResult read_gpl(const std::vector<std::string_view>& lines) {
    std::vector<PaletteColor> colors;
    // Starts past the heading that read_palette_colors has already matched. One bad line refuses
    // the whole file, while a file of headings alone gives an empty list, not an error.
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string_view line = trim(lines[i]);
        if (line.empty() || line.starts_with("#") || line.starts_with("Name:") ||
            line.starts_with("Columns:")) {
            continue;
        }
        const std::optional<PaletteColor> color = gpl_color_line(line);
        if (!color) return PaletteReadError{i + 1, "not a color line of a GIMP palette"};
        colors.push_back(*color);
    }
    return colors;
}

// A hex-list line without its comment, trimmed.
std::string_view hex_list_content(std::string_view line) {
    // When the mark is absent, find gives npos and substr keeps the whole line. "ff8000 ; orange"
    // comes out as "ff8000".
    line = line.substr(0, line.find(';'));
    line = line.substr(0, line.find("//"));
    return trim(line);
}

std::optional<PaletteColor> hex_list_color(std::string_view content) {
    if (content.starts_with("#")) content.remove_prefix(1);
    std::string hex = "#";
    hex += content;
    return color_of_css(hex);
}

// Every line a hex color, a comment or blank: the colors. Otherwise the
// first line that is none of these.
std::variant<std::vector<PaletteColor>, std::size_t> read_hex_list(
    const std::vector<std::string_view>& lines) {
    std::vector<PaletteColor> colors;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view content = hex_list_content(lines[i]);
        if (content.empty()) continue;
        const std::optional<PaletteColor> color = hex_list_color(content);
        if (!color) return i + 1;
        colors.push_back(*color);
    }
    return colors;
}

// The text with its /* comments */ blanked out.
std::string without_css_comments(std::string_view text) {
    std::string out(text);
    for (std::size_t open = out.find("/*"); open != std::string::npos;
         open = out.find("/*", open)) {
        std::size_t close = out.find("*/", open + 2);
        close = close == std::string::npos ? out.size() : close + 2;
        for (std::size_t i = open; i < close; ++i) out[i] = ' ';
    }
    return out;
}

bool is_ident_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c == '-' || c == '_';
}

// The colors in one declaration value: hex tokens, color function calls and
// color names.
void colors_in_value(std::string_view value, std::vector<PaletteColor>& colors) {
    std::size_t i = 0;
    while (i < value.size()) {
        const char c = value[i];
        if (c != '#' && !is_ident_char(c)) {
            ++i;
            continue;
        }
        // Takes the longest word, so "darkred" is tried as one name and not as the "red" inside
        // it.
        std::size_t end = i + 1;
        while (end < value.size() && is_ident_char(value[end])) ++end;
        if (c != '#' && end < value.size() && value[end] == '(') {
            // A call runs to its matching parenthesis; one that is not a
            // color (a gradient, say) may hold colors of its own.
            int depth = 0;
            std::size_t close = end;
            for (; close < value.size(); ++close) {
                if (value[close] == '(') ++depth;
                if (value[close] == ')' && --depth == 0) break;
            }
            // Without a matching parenthesis the loop stops at value.size(), and the min keeps
            // close + 1 from passing the end.
            const std::size_t call_end = std::min(close + 1, value.size());
            if (const auto color = color_of_css(value.substr(i, call_end - i))) {
                colors.push_back(*color);
                i = call_end;
            } else {
                // Steps just inside the parenthesis. For "linear-gradient(red, #00f)" the call is
                // no color, and the scan goes on to find "red" and then "#00f".
                i = end + 1;
            }
            continue;
        }
        if (const std::optional<PaletteColor> color = color_of_css(value.substr(i, end - i))) {
            colors.push_back(*color);
        }
        i = end;
    }
}

// Declaration values: after a ":" up to the next ";", "{" or "}". A
// selector's pseudo-class ("a:hover {") gives a value without colors.
std::vector<PaletteColor> read_css(std::string_view text) {
    // Owns the characters that the value views below point into, so it has to outlive the loop.
    const std::string css = without_css_comments(text);
    std::vector<PaletteColor> colors;
    for (std::size_t colon = css.find(':'); colon != std::string::npos;
         colon = css.find(':', colon + 1)) {
        const std::size_t end = css.find_first_of(";{}", colon + 1);
        const std::string_view value =
            std::string_view(css).substr(colon + 1, end == std::string::npos ? end : end - colon - 1);
        colors_in_value(value, colors);
    }
    return colors;
}

}  // namespace

std::optional<PaletteExportFormat> palette_export_format_named(std::string_view name) {
    const std::string typed = lower(std::string(name));
    if (typed == "gpl") return PaletteExportFormat::gpl;
    if (typed == "css") return PaletteExportFormat::css;
    if (typed == "hex") return PaletteExportFormat::hex;
    if (typed == "json") return PaletteExportFormat::json;
    return std::nullopt;
}

std::string export_palette(const Palette& palette, PaletteExportFormat format) {
    switch (format) {
    case PaletteExportFormat::gpl: return gpl_text(palette);
    case PaletteExportFormat::css: return css_text(palette);
    case PaletteExportFormat::hex: return hex_text(palette);
    case PaletteExportFormat::json: return json_text(palette);
    }
    return {};
}

std::variant<std::vector<PaletteColor>, PaletteReadError> read_palette_colors(
    std::string_view text) {
    // A UTF-8 byte order mark would otherwise stick to the first line and hide the GIMP heading.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    const std::vector<std::string_view> lines = split_lines(text);
    // From here on the heading decides: an error in a GIMP file is reported as it is, with no try
    // at the other formats.
    if (!lines.empty() && trim(lines.front()) == gpl_magic) return read_gpl(lines);

    // The hex list goes first because it has to match on every line, whereas the CSS reader picks
    // out what it can find and would see nothing in a list without colons.
    auto hex = read_hex_list(lines);
    if (auto* colors = std::get_if<std::vector<PaletteColor>>(&hex)) return std::move(*colors);
    std::vector<PaletteColor> css = read_css(text);
    if (!css.empty()) return css;
    // The CSS reader keeps no positions, so the line given is the one where the hex list broke
    // off.
    return PaletteReadError{std::get<std::size_t>(hex), "not a color (nor a GIMP palette or CSS)"};
}

PaletteImport import_palette_colors(const Palette& palette,
                                    const std::vector<PaletteColor>& colors, bool replace) {
    PaletteImport out;
    // Starting from an empty palette makes every slot free, so one loop serves both cases;
    // replacing with no colors clears the palette.
    out.palette = replace ? Palette{} : palette;
    std::size_t next = 0;
    for (PaletteSlot& slot : out.palette.slots) {
        if (next == colors.size()) break;
        if (slot.filled) continue;
        const PaletteColor& c = colors[next++];
        slot = PaletteSlot{true, c.r, c.g, c.b, c.a};
    }
    // next counts the colors used: five colors and three free slots give 3, which tells the caller
    // that two were left out.
    out.placed = next;
    return out;
}
