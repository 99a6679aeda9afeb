#include "app/text_entry.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TextEntry, AllowedCharacters) {
    for (const char c : std::string("azAZ09 #%,-.")) {
        EXPECT_TRUE(is_entry_char(static_cast<unsigned char>(c))) << c;
    }
    // The degree sign, an accented letter, a fullwidth "A" and an emoji too.
    const uint32_t dropped[] = {'(', ')', '+', '_', '/', ':', '\t', '\n', 0x7F,
                                0xB0, 0xE9, 0xFF21, 0x1F600, 0};
    for (const uint32_t c : dropped) EXPECT_FALSE(is_entry_char(c)) << c;
}

TEST(TextEntry, TypingRespectsTheLimitAndSelectAll) {
    std::string text = "12, 34";
    bool select_all = true;
    // A dropped character leaves the selection standing.
    type_entry_char(text, select_all, '(');
    EXPECT_EQ(text, "12, 34");
    EXPECT_TRUE(select_all);
    type_entry_char(text, select_all, '#');
    EXPECT_EQ(text, "#");
    EXPECT_FALSE(select_all);

    std::string full(entry_byte_limit - 1, '1');
    bool none = false;
    type_entry_char(full, none, '2');
    type_entry_char(full, none, '3');
    EXPECT_EQ(full, std::string(entry_byte_limit - 1, '1') + "2");

    // With a full text even a replacement is refused.
    bool selected = true;
    type_entry_char(full, selected, 'x');
    EXPECT_EQ(full.size(), entry_byte_limit);
    EXPECT_EQ(full.back(), '2');
    EXPECT_TRUE(selected);
}

TEST(TextEntry, PasteFilter) {
    struct Case {
        std::string clipboard;
        std::string kept;
    };
    const Case cases[] = {
        {"rgb(12, 34, 56)", "12, 34, 56"},
        {"hsl(120, 50%, 25%)", "120, 50%, 25%"},
        {"  #FF8000\r\n", "#FF8000"},
        // Trimmed before the cut, so spaces after "(" stay.
        {" \trgb( 1 ) ", " 1 "},
        {"a(b(c", "bc"},
        {"120\xC2\xB0, 50%", "120, 50%"},
        {std::string("\xFF\xFE") + "12\x80, 3", "12, 3"},
        {"(", ""},
        {"   ", ""},
        {"", ""},
        {std::string(100, '7'), std::string(entry_byte_limit, '7')},
        // Dropped characters do not count towards the limit.
        {std::string(60, '*') + std::string(50, 'f'), std::string(entry_byte_limit, 'f')},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(filter_pasted_entry(c.clipboard), c.kept) << c.clipboard;
    }
}

TEST(TextEntry, EraseRemovesWholeCharacters) {
    struct Case {
        std::string before;
        std::string after;
    };
    const Case cases[] = {
        {"abc", "ab"},
        {"a\xC2\xB0", "a"},          // °
        {"1\xE2\x82\xAC", "1"},      // €
        {"x\xF0\x9F\x98\x80", "x"},  // 😀
        {"a\x80", "a"},              // stray continuation byte
        {"ab\xE2\x82", "ab\xE2"},    // cut-off sequence goes bytewise
        {"\xC2", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        std::string text = c.before;
        erase_last_char(text);
        EXPECT_EQ(text, c.after) << c.before;
    }
}

// Counts the erasures of a Backspace held from t = 0 for `seconds` at `fps`.
int erasures_while_held(double seconds, double fps) {
    double repeat_at = 0;
    int count = 0;
    const int frames = static_cast<int>(seconds * fps);
    for (int f = 0; f <= frames; ++f) {
        const double now = f / fps;
        if (backspace_action(f == 0, true, now, &repeat_at) != BackspaceAction::none) ++count;
    }
    return count;
}

TEST(TextEntry, HeldBackspaceRepeatsAfterTheDelay) {
    EXPECT_EQ(erasures_while_held(0.39, 1000), 1);
    for (const double fps : {30.0, 60.0, 144.0, 1000.0}) {
        const int count = erasures_while_held(1.0, fps);
        EXPECT_LE(count, 16) << fps;
        EXPECT_GE(count, 10) << fps;
    }

    double repeat_at = 0;
    EXPECT_EQ(backspace_action(true, true, 5.0, &repeat_at), BackspaceAction::press);
    EXPECT_EQ(backspace_action(false, true, 5.41, &repeat_at), BackspaceAction::repeat);
    // Released: no repeat however late it is.
    EXPECT_EQ(backspace_action(false, false, 9.0, &repeat_at), BackspaceAction::none);
    // A new press restarts the delay.
    EXPECT_EQ(backspace_action(true, true, 9.0, &repeat_at), BackspaceAction::press);
    EXPECT_EQ(backspace_action(false, true, 9.3, &repeat_at), BackspaceAction::none);
}

}  // namespace
