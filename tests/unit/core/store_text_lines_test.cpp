#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "store/text_lines.h"

namespace {

using Lines = std::vector<std::string_view>;

TEST(StoreTextLines, SplitLines) {
    struct Case {
        std::string_view text;
        Lines lines;
    };
    const Case cases[] = {
        {"", {}},
        {"\n", {""}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\nb", {"a", "b"}},
        {"a\n\nb\n", {"a", "", "b"}},
        {"a\r\nb\r\n", {"a", "b"}},
        // Only one carriage return before the line feed goes.
        {"a\r\r\n", {"a\r"}},
        // A carriage return that ends no line stays.
        {"a\rb\n", {"a\rb"}},
        {"a\r", {"a\r"}},
        {"\r\n", {""}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(split_lines(c.text), c.lines) << testing::PrintToString(std::string(c.text));
    }
}

TEST(StoreTextLines, TrimWhiteSpace) {
    struct Case {
        std::string_view text, trimmed;
    };
    const Case cases[] = {
        {"", ""},
        {"   ", ""},
        {" \t\v\f\r\nHSL \t", "HSL"},
        {"a b", "a b"},
        {"\xC2\xA0" "255\xE3\x80\x80", "255"},   // no-break space, ideographic space
        {"\xE2\x80\xA8x\xC2\x85", "x"},           // line separator, next line
        {"\xE2\x80\x8Bx", "\xE2\x80\x8Bx"},        // zero-width space is not white space
        {"\xC2\xA0", ""},
        {"x\xA0", "x\xA0"},                        // a stray byte is kept, not decoded
    };
    for (const Case& c : cases) {
        EXPECT_EQ(trim_white_space(c.text), c.trimmed) << testing::PrintToString(std::string(c.text));
    }
}

}  // namespace
