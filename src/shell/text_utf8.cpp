// UTF-8 decoding for the text layer. An invalid or truncated sequence gives
// one U+FFFD for its longest valid-looking prefix, and decoding resumes at
// the first byte that could not belong to it.
#include "shell/text.h"

namespace shell {

uint32_t next_code_point(std::string_view utf8, size_t* pos) {
    constexpr uint32_t replacement = 0xFFFD;
    const size_t n = utf8.size();
    size_t i = *pos;
    if (i >= n) return 0;
    const uint8_t lead = uint8_t(utf8[i++]);
    *pos = i;
    if (lead < 0x80) return lead;

    int extra = 0;
    uint32_t cp = 0;
    // Bounds of the second byte exclude overlong forms, surrogates and values
    // above U+10FFFF in one check.
    uint8_t low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2;
        cp = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3;
        cp = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return replacement;
    }
    for (int k = 0; k < extra; ++k) {
        if (i >= n) {
            *pos = i;
            return replacement;
        }
        const uint8_t byte = uint8_t(utf8[i]);
        if (byte < low || byte > high) {
            *pos = i;
            return replacement;
        }
        low = 0x80;
        high = 0xBF;
        cp = (cp << 6) | (byte & 0x3F);
        ++i;
    }
    *pos = i;
    return cp;
}

}  // namespace shell
