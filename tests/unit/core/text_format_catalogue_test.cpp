/*
 * Checks that the format list, the format names and the lookup by name agree with each other. A
 * format's number is also its position in the list, and names must match exactly, in case and
 * length, to be found.
 */
#include <gtest/gtest.h>

#include <string>

#include "text/format_catalogue.h"

namespace {

TEST(FormatCatalogue, NamesInNumberOrderAndBack) {
    const char* names[] = {"RGBA", "HEX", "HSL",   "HSLA", "HSB", "CMYK",  "HWB",    "OKLCH",
                           "LAB",  "GRAY", "YUV", "YPBPR", "XYZ", "XYY", "MUNSELL"};
    ASSERT_EQ(std::size(names), all_formats.size());
    for (std::size_t i = 0; i < all_formats.size(); ++i) {
        SCOPED_TRACE(names[i]);
        // Reordering the list or the enumeration alone would break this equality.
        EXPECT_EQ(static_cast<std::size_t>(all_formats[i]), i);
        EXPECT_EQ(format_name(all_formats[i]), names[i]);
        EXPECT_EQ(format_from_name(names[i]), all_formats[i]);
    }
    EXPECT_EQ(default_format, ColorFormat::RGBA);
}

TEST(FormatCatalogue, OnlyTheExactNameMatches) {
    for (const std::string text :
         {"rgba", "Hex", "HSL ", " HSL", "HSLA\n", "", "RGB", "MUNSEL"}) {
        EXPECT_FALSE(format_from_name(text).has_value()) << '"' << text << '"';
    }
    // A name with a trailing NUL byte is not the name.
    EXPECT_FALSE(format_from_name(std::string_view("HSB\0", 4)).has_value());
}

TEST(FormatCatalogue, OutOfRangeNumberHasNoName) {
    // The fifteen formats are numbered 0 to 14, so 15 is the first number past the end.
    EXPECT_EQ(format_name(static_cast<ColorFormat>(15)), "");
    EXPECT_EQ(format_name(static_cast<ColorFormat>(255)), "");
}

}  // namespace
