#include "text/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<uint32_t> decode_all(std::string_view s) {
    std::vector<uint32_t> out;
    size_t pos = 0;
    while (pos < s.size()) {
        const size_t before = pos;
        out.push_back(next_code_point(s, &pos));
        if (pos <= before) {
            ADD_FAILURE() << "no progress at byte " << before;
            break;
        }
    }
    return out;
}

// Well-formed texts and each kind of malformed sequence: what the decoder
// gives and whether the validator accepts the text.
TEST(Utf8, DecodesWellFormedAndReplacesEachMalformedSequenceOnce) {
    constexpr uint32_t bad = 0xFFFD;
    struct Case {
        std::string_view text;
        std::vector<uint32_t> code_points;
        bool valid;
    };
    const Case cases[] = {
        {"", {}, true},
        {"Az", {'A', 'z'}, true},
        {"\xC3\xA9", {0xE9}, true},
        {"\xC2\xB0" "C", {0xB0, 'C'}, true},
        {"\xE2\x82\xAC", {0x20AC}, true},
        {"\xF0\x9F\x98\x80", {0x1F600}, true},
        {"\xF4\x8F\xBF\xBF", {0x10FFFF}, true},
        {"\xEF\xBF\xBD", {0xFFFD}, true},            // a real replacement character
        {"\x80", {bad}, false},                       // stray continuation byte
        {"\xC3", {bad}, false},                       // truncated at the end
        {"\xC3" "A", {bad, 'A'}, false},              // the next byte is not consumed
        {"\xE2\x82" "A", {bad, 'A'}, false},          // one replacement for the valid prefix
        {"a\xE2\x28\xA1", {'a', bad, '(', bad}, false},
        {"\xC0\xAF", {bad, bad}, false},              // overlong
        {"\xE0\x80\xAF", {bad, bad, bad}, false},     // overlong three-byte form
        {"\xED\xA0\x80", {bad, bad, bad}, false},     // UTF-16 surrogate
        {"\xF4\x90\x80\x80", {bad, bad, bad, bad}, false},  // above U+10FFFF
        {"\xF0\x9F\x98", {bad}, false},               // four-byte form cut short
        {"\xFF" "a", {bad, 'a'}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
        EXPECT_EQ(decode_all(c.text), c.code_points);
        EXPECT_EQ(is_valid_utf8(c.text), c.valid);
    }
    size_t end = 2;
    EXPECT_EQ(next_code_point("ab", &end), 0u);
    EXPECT_EQ(end, 2u);
}

}  // namespace
