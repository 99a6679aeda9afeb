// Number texts shared by the slider rows and the color texts: fixed-point
// decimals that are correctly rounded from the binary value, and hex bytes.
#pragma once

#include <cstdint>
#include <string>

// Fixed-point text with exactly `decimals` digits after the point ("{:.2}" is
// decimals 2). Ties go to the even digit, "." is always the decimal point,
// never exponent notation. Every negative value keeps its "-", also when it
// rounds to zero, and so does negative zero. NaN gives "NaN", infinities
// "inf" and "-inf". A float widened to double gives the same digits. At most
// 40 decimals are written.
std::string format_fixed(double value, int decimals);

// Two uppercase hexadecimal digits, zero-padded ("{:02X}").
std::string format_hex2(uint8_t value);
