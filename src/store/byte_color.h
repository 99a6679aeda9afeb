// A line of three or four comma-separated decimal bytes: R, G, B and an
// optional A. Both the state file and the palette file store colors so.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

struct ByteColor {
    uint8_t r = 0, g = 0, b = 0;
    std::optional<uint8_t> a;
    bool operator==(const ByteColor&) const = default;
};

// Each piece, trimmed, is an optional "+" and one or more ASCII digits with a
// value up to 255; anything else, or not 3 or 4 pieces, gives nothing.
std::optional<ByteColor> parse_byte_color(std::string_view line);
