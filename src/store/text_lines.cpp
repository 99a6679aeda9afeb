/*
 * Splits text into lines and trims Unicode white space without copying: the results are views into
 * the caller's text, which must outlive them. Trimming decodes UTF-8 at both ends and stops at a
 * malformed byte, which counts as text.
 */
#include "store/text_lines.h"

#include <cstdint>

#include "text/utf8.h"

namespace {

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// Length of the white-space character that starts at i, or 0.
size_t white_space_at(std::string_view text, size_t i) {
    const Utf8Sequence sequence = decode_utf8(text, i);
    return sequence.well_formed && is_white_space(sequence.code_point) ? sequence.length : 0;
}

// Length of the white-space character that ends right before `end`, or 0.
size_t white_space_before(std::string_view text, size_t end) {
    // A sequence's start is not known from its end, so starts 1 to 4 bytes back are tried until
    // one fits exactly. For C2 A0, the A0 alone is malformed, then both bytes decode as NBSP.
    for (size_t length = 1; length <= 4 && length <= end; ++length) {
        const size_t start = end - length;
        const Utf8Sequence sequence = decode_utf8(text, start);
        if (sequence.well_formed && sequence.length == length)
            return is_white_space(sequence.code_point) ? length : 0;
    }
    return 0;
}

}  // namespace

std::vector<std::string_view> split_lines(std::string_view text, size_t max_lines) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size() && lines.size() < max_lines) {
        size_t end = text.find('\n', start);
        const size_t next = end == std::string_view::npos ? text.size() : end + 1;
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        // next equals end only in a last line without "\n", whose "\r" stays: "a\r\nb\r" gives "a"
        // and "b\r".
        if (next != end && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        start = next;
    }
    return lines;
}

std::string_view trim_white_space(std::string_view text) {
    size_t start = 0;
    while (start < text.size()) {
        const size_t length = white_space_at(text, start);
        if (length == 0) break;
        start += length;
    }
    size_t end = text.size();
    while (end > start) {
        const size_t length = white_space_before(text, end);
        if (length == 0) break;
        end -= length;
    }
    return text.substr(start, end - start);
}
