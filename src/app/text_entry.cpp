/*
 * Edits the entry's string for one typed character, one paste or one Backspace, and times the
 * repeats of a held Backspace. Typing and pasting share one character test and one byte limit, so
 * both add ASCII only. Nothing is stored between calls: the text, the select-all flag and the
 * repeat time belong to the caller.
 */
#include "app/text_entry.h"

namespace {

bool is_trimmed_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool is_continuation_byte(unsigned char c) { return (c & 0xC0) == 0x80; }

// Length of the sequence a lead byte starts, 0 when it starts none.
std::size_t utf8_sequence_length(unsigned char lead) {
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 0;
}

}  // namespace

bool is_entry_char(uint32_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' ||
           c == '#' || c == '%' || c == ',' || c == '-' || c == '.';
}

void type_entry_char(std::string& text, bool& select_all, uint32_t code_point) {
    if (!is_entry_char(code_point) || text.size() >= entry_byte_limit) return;
    if (select_all) {
        text.clear();
        select_all = false;
    }
    // The cast loses nothing, since is_entry_char let only ASCII code points through.
    text.push_back(static_cast<char>(code_point));
}

std::string filter_pasted_entry(std::string_view clipboard) {
    std::size_t begin = 0;
    std::size_t end = clipboard.size();
    while (begin < end && is_trimmed_space(clipboard[begin])) ++begin;
    while (end > begin && is_trimmed_space(clipboard[end - 1])) --end;
    std::string_view text = clipboard.substr(begin, end - begin);
    // "rgb(12, 34, 56)" leaves "12, 34, 56)" here; the closing parenthesis is not an entry
    // character and goes in the loop below.
    if (const std::size_t paren = text.find('('); paren != std::string_view::npos) {
        text.remove_prefix(paren + 1);
    }
    // Every allowed character is ASCII, so the bytes of longer UTF-8
    // sequences (and invalid bytes) all drop out here.
    std::string kept;
    for (const char c : text) {
        if (kept.size() >= entry_byte_limit) break;
        if (is_entry_char(static_cast<unsigned char>(c))) kept.push_back(c);
    }
    return kept;
}

void erase_last_char(std::string& text) {
    if (text.empty()) return;
    std::size_t start = text.size() - 1;
    // Steps back over three bytes at most, the longest tail a UTF-8 sequence can have.
    while (start > 0 && text.size() - start < 4 &&
           is_continuation_byte(static_cast<unsigned char>(text[start]))) {
        --start;
    }
    // E2 82 AC at the end gives length 3 for three bytes, so all go; E2 82 alone gives 3 for two,
    // so only 82 goes. An ASCII byte gives 0 and is popped alone.
    const std::size_t length = utf8_sequence_length(static_cast<unsigned char>(text[start]));
    // A broken sequence goes one byte at a time.
    if (length == text.size() - start) {
        text.resize(start);
    } else {
        text.pop_back();
    }
}

BackspaceAction backspace_action(bool pressed, bool held, double now, double* repeat_at) {
    if (pressed) {
        *repeat_at = now + backspace_repeat_delay;
        return BackspaceAction::press;
    }
    // The next repeat counts from now, not from the missed time, so a slow frame causes one repeat
    // and no burst.
    if (held && now > *repeat_at) {
        *repeat_at = now + backspace_repeat_interval;
        return BackspaceAction::repeat;
    }
    return BackspaceAction::none;
}
