// The line and white-space rules both files share.
#pragma once

#include <string_view>
#include <vector>

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates
// or code points past U+10FFFF).
bool is_valid_utf8(std::string_view text);

// Lines end at "\n"; one "\r" right before it is dropped; a last line
// without "\n" counts, the empty rest after a final "\n" does not.
std::vector<std::string_view> split_lines(std::string_view text);

// Removes Unicode white space (ASCII space and controls \t..\r, NEL, NBSP and
// the other White_Space code points) from both ends.
std::string_view trim_white_space(std::string_view text);
