/*
 * Decodes UTF-8 one sequence at a time. decode_utf8 does all the checking, and the other functions
 * advance by the length it reports. That length is at least 1 inside the text, even for bad bytes,
 * so a loop always moves on.
 */
#include "text/utf8.h"

Utf8Sequence decode_utf8(std::string_view text, size_t pos) {
    const size_t n = text.size();
    if (pos >= n) return {0, 0, false};
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
    const uint8_t lead = byte(pos);
    if (lead < 0x80) return {lead, 1, true};

    size_t extra = 0;
    char32_t code_point = 0;
    // Bounds of the second byte exclude overlong forms, surrogates and values
    // above U+10FFFF in one check.
    uint8_t low = 0x80, high = 0xBF;
    // C0 and C1 could only begin overlong forms, so they fall to the error branch.
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1;
        code_point = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2;
        code_point = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3;
        code_point = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return {replacement_character, 1, false};
    }
    for (size_t k = 1; k <= extra; ++k) {
        if (pos + k >= n || byte(pos + k) < low || byte(pos + k) > high)
            return {replacement_character, k, false};
        // The narrowed bounds hold for the second byte only.
        low = 0x80;
        high = 0xBF;
        code_point = (code_point << 6) | (byte(pos + k) & 0x3F);
    }
    return {code_point, extra + 1, true};
}

uint32_t next_code_point(std::string_view text, size_t* pos) {
    // At the end of the text the length is 0: the position stays put and the result is 0, so
    // callers must check the position themselves.
    const Utf8Sequence sequence = decode_utf8(text, *pos);
    *pos += sequence.length;
    return sequence.code_point;
}

bool is_valid_utf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const Utf8Sequence sequence = decode_utf8(text, i);
        if (!sequence.well_formed) return false;
        i += sequence.length;
    }
    return true;
}
