// The program's one UTF-8 decoder, for the text drawn, typed and read from
// files. A malformed or truncated sequence counts as one replacement
// character (U+FFFD) for its longest prefix that could still have been
// well formed, and decoding resumes at the first byte that could not belong
// to it (Unicode's "maximal subpart" rule, as browsers decode).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

inline constexpr char32_t replacement_character = 0xFFFD;

struct Utf8Sequence {
    // The code point, or U+FFFD for a malformed sequence.
    char32_t code_point;
    // Bytes taken, at least 1 (0 only at the end of the text).
    size_t length;
    bool well_formed;
};

// The sequence starting at byte `pos` of the text.
Utf8Sequence decode_utf8(std::string_view text, size_t pos);

// The code point at *pos, with *pos moved past its sequence; 0 at the end.
uint32_t next_code_point(std::string_view text, size_t* pos);

// True when every sequence is well formed (no overlong forms, surrogates or
// code points past U+10FFFF).
bool is_valid_utf8(std::string_view text);
