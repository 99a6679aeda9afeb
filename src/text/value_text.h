// The texts made from the current color: the value text of each format, the
// value field's text and the hex label.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "color/color_format.h"
#include "color/color_state.h"

// The numbers of `format` alone, as "Copy values" copies them, for example
// "255, 128, 0, 255" or "30.00, 100.00%, 50.00%".
std::string make_value_text(ColorFormat format, const ColorState& color);

// "#RRGGBB" when a is 255, otherwise "#RRGGBBAA".
std::string make_hex_label(uint8_t r, uint8_t g, uint8_t b, uint8_t a);

// Always six digits, alpha ignored: the HEX value text and the screen pick copy.
std::string make_hex6(uint8_t r, uint8_t g, uint8_t b);

// What the value field draws: the entry text while editing; otherwise the
// HEX value text as it is, or "NAME(value text)" for every other format.
std::string make_value_field_text(ColorFormat format, std::string_view value_text,
                                  bool editing, std::string_view edit_text);
