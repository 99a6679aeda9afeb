#include "color/number_text.h"

#include <array>
#include <charconv>
#include <cmath>

std::string format_fixed(double value, int decimals) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    // The magnitude is formatted and the sign added by hand, so that negative
    // zero and values rounding to zero keep their "-". The buffer holds the
    // largest finite double (309 integer digits) with the most decimals.
    constexpr int max_decimals = 40;
    if (decimals > max_decimals) decimals = max_decimals;
    std::array<char, 360> buffer;
    char* out = buffer.data();
    if (std::signbit(value)) *out++ = '-';
    const auto result = std::to_chars(out, buffer.data() + buffer.size(), std::fabs(value),
                                      std::chars_format::fixed, decimals < 0 ? 0 : decimals);
    return std::string(buffer.data(), result.ptr);
}

std::string format_hex2(uint8_t value) {
    static constexpr char digits[] = "0123456789ABCDEF";
    return {digits[value >> 4], digits[value & 0x0F]};
}
