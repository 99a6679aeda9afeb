/*
 * Checks what each copy action puts on the clipboard and how long its confirmation stays visible.
 * copy_for_action chooses text and kind from the action, the format, the color and whether the
 * user is editing or picking; the two time functions then compare the moment of the copy with the
 * current one.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "text/copy_text.h"

namespace {

struct CopyCase {
    CopyAction action;
    bool editing;
    bool picking;
    std::optional<const char*> text;  // nothing: the action copies nothing
    CopyKind kind;
};

TEST(CopyText, TextAndKindOfEachAction) {
    ColorState color = ColorState::default_record();
    color.set_rgb(1.0f, 0.5f, 0.0f);
    color.alpha = 0.5f;
    const char* label = "#FF800080";  // the label as built this frame
    // The values button and Ctrl+C yield nothing while a field is being edited, but the hex button
    // still copies the label. Green 0.5 is 127.5 in bytes and rounds to 128, or 80 in hex.
    const CopyCase cases[] = {
        {CopyAction::values_button, false, false, "255, 128, 0, 128", CopyKind::values},
        {CopyAction::values_button, true, false, std::nullopt, CopyKind::none},
        {CopyAction::ctrl_c, false, false, "255, 128, 0, 128", CopyKind::values},
        {CopyAction::ctrl_c, true, false, std::nullopt, CopyKind::none},
        {CopyAction::ctrl_c, false, true, std::nullopt, CopyKind::none},
        {CopyAction::hex_button, false, false, "#FF800080", CopyKind::hex},
        {CopyAction::hex_button, true, false, "#FF800080", CopyKind::hex},
        // A screen pick copies six digits whatever the alpha.
        {CopyAction::screen_pick, false, true, "#FF8000", CopyKind::hex},
    };
    for (const CopyCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.action));
        const auto copy = copy_for_action(c.action, ColorFormat::RGBA, color, label, c.editing,
                                          c.picking);
        ASSERT_EQ(copy.has_value(), c.text.has_value());
        if (!copy) continue;
        EXPECT_EQ(copy->text, *c.text);
        EXPECT_EQ(copy->kind, c.kind);
    }
    // The values copy follows the current format, without name or parentheses.
    const auto hsla = copy_for_action(CopyAction::ctrl_c, ColorFormat::HSLA, color, label, false,
                                      false);
    ASSERT_TRUE(hsla.has_value());
    // Hue 30 comes from the stored green of exactly 0.5, as 60 times 0.5. The rounded byte 128
    // would give 30.12.
    EXPECT_EQ(hsla->text, "30.00, 100.00%, 50.00%, 0.50");
}

TEST(CopyText, ConfirmationLastsUnderOnePointTwoSeconds) {
    // With no copy yet the time is minus infinity, which makes the elapsed time infinite and past
    // any limit.
    const double never = -std::numeric_limits<double>::infinity();
    EXPECT_FALSE(copy_confirmation_shown(CopyKind::values, CopyKind::none, never, 0.0));
    EXPECT_TRUE(copy_confirmation_shown(CopyKind::values, CopyKind::values, 10.0, 10.0));
    EXPECT_TRUE(copy_confirmation_shown(CopyKind::values, CopyKind::values, 0.0, 1.1999));
    // The limit itself is excluded: 1.1999 seconds still shows, 1.2 does not.
    EXPECT_FALSE(copy_confirmation_shown(CopyKind::values, CopyKind::values, 0.0, 1.2));
    EXPECT_FALSE(copy_confirmation_shown(CopyKind::hex, CopyKind::values, 10.0, 10.5));
    EXPECT_TRUE(copy_confirmation_shown(CopyKind::hex, CopyKind::hex, 10.0, 10.5));
    // Two equal kinds are not enough when both are none.
    EXPECT_FALSE(copy_confirmation_shown(CopyKind::none, CopyKind::none, 10.0, 10.0));
}

TEST(CopyText, LastCopiedFollowsACopyInThisFrameOnly) {
    // The times must be exactly equal; even a tenth of a microsecond later counts as another
    // frame.
    EXPECT_TRUE(copied_this_frame(3.25, 3.25));
    EXPECT_FALSE(copied_this_frame(3.25, 3.2500001));
    EXPECT_FALSE(copied_this_frame(-std::numeric_limits<double>::infinity(), 0.0));
}

}  // namespace
