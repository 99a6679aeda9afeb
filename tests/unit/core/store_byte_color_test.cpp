/*
 * Checks parse_byte_color with a table of text lines: three or four comma-separated decimal
 * numbers from 0 to 255 give a color, and other input gives no value.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "store/byte_color.h"

namespace {

TEST(StoreByteColor, ParseByteColor) {
    struct Case {
        std::string_view line;
        // An empty outer optional means the line was rejected. A missing fourth number is
        // different: the color is valid and only its alpha is empty.
        std::optional<ByteColor> color;
    };
    // Spaces and tabs may surround a number, and one plus sign may directly precede its digits.
    // Leading zeros neither mean octal nor count as overflow, so 0255 is 255.
    const Case cases[] = {
        {"255, 128, 0, 255", ByteColor{255, 128, 0, 255}},
        {"255, 128, 0", ByteColor{255, 128, 0, std::nullopt}},
        {"255,128,0,255", ByteColor{255, 128, 0, 255}},
        {" 255 , 128 , 0 ", ByteColor{255, 128, 0, std::nullopt}},
        {"\t1,\t2,\t3\t", ByteColor{1, 2, 3, std::nullopt}},
        {"+1, 002, 0255, 0", ByteColor{1, 2, 255, 0}},
        {"000000000000000000255, 0, 0", ByteColor{255, 0, 0, std::nullopt}},
        {"0, 0, 0, 0", ByteColor{0, 0, 0, 0}},
        {"255, 128", std::nullopt},
        {"255, 128, 0, 255, 9", std::nullopt},
        {"256, 0, 0", std::nullopt},
        {"-1, 0, 0", std::nullopt},
        {"1.5, 0, 0", std::nullopt},
        {"255, 128, 0,", std::nullopt},
        {",255, 128, 0", std::nullopt},
        {"255, , 0", std::nullopt},
        {"+, 0, 0", std::nullopt},
        {"++1, 0, 0", std::nullopt},
        {"+ 1, 0, 0", std::nullopt},
        {"1 2, 0, 0", std::nullopt},
        {"0x10, 0, 0", std::nullopt},
        {"99999999999999999999, 0, 0", std::nullopt},
        {"\xD9\xA1, 0, 0", std::nullopt},  // Arabic-Indic digit one is no ASCII digit
        {"-", std::nullopt},
        {"", std::nullopt},
        {"red", std::nullopt},
        {"255; 128; 0", std::nullopt},
    };
    for (const Case& c : cases) {
        // PrintToString escapes tabs and non-ASCII bytes, keeping the failing line readable.
        EXPECT_EQ(parse_byte_color(c.line), c.color) << testing::PrintToString(std::string(c.line));
    }
}

}  // namespace
