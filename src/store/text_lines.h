// The line and white-space rules both files share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// Lines end at "\n"; one "\r" right before it is dropped; a last line
// without "\n" counts, the empty rest after a final "\n" does not. Stops
// after `max_lines` lines.
std::vector<std::string_view> split_lines(std::string_view text, size_t max_lines = SIZE_MAX);

// Removes Unicode white space (ASCII space and controls \t..\r, NEL, NBSP and
// the other White_Space code points) from both ends.
std::string_view trim_white_space(std::string_view text);
