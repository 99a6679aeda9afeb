/*
 * Turns one comma-separated line of decimal bytes into a color. parse_byte_color cuts the line at
 * its commas and hands each piece to parse_byte. The first piece that fails ends the whole parse,
 * so a partly read color never gets out.
 */
#include "store/byte_color.h"

#include <array>

#include "store/text_lines.h"

namespace {

std::optional<uint8_t> parse_byte(std::string_view piece) {
    piece = trim_white_space(piece);
    if (!piece.empty() && piece.front() == '+') piece.remove_prefix(1);
    if (piece.empty()) return std::nullopt;
    unsigned value = 0;
    for (const char c : piece) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
        // Leading zeros keep the value small, so stopping here never
        // rejects a valid number.
        if (value > 255) return std::nullopt;
    }
    return static_cast<uint8_t>(value);
}

}  // namespace

std::optional<ByteColor> parse_byte_color(std::string_view line) {
    std::array<uint8_t, 4> values{};
    size_t count = 0;
    size_t start = 0;
    for (;;) {
        const size_t comma = line.find(',', start);
        const std::string_view piece =
            line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        // Tested before the write below, so a fifth piece gives nothing instead of running past
        // the array. That includes the empty piece after a trailing comma, as in "1,2,3,4,".
        if (count == values.size()) return std::nullopt;
        const std::optional<uint8_t> value = parse_byte(piece);
        if (!value) return std::nullopt;
        values[count++] = *value;
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    if (count < 3) return std::nullopt;
    ByteColor color{values[0], values[1], values[2], std::nullopt};
    if (count == 4) color.a = values[3];
    return color;
}
