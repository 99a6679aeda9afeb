#include "app/value_field.h"

#include <gtest/gtest.h>

namespace {

TEST(ValueFieldText, ShrinksInHalfStepsDownToNine) {
    struct Case {
        float width_at_12;  // the width scales with the size
        float expected;
    };
    const Case cases[] = {
        {243, 12},          // fits exactly
        {243.01f, 11.5f},   // just too wide
        {264, 11},          // 242 at 11
        {324, 9},           // 243 at 9: fits at the floor
        {400, 9},           // still too wide at 9: overflows
        {0, 12},
    };
    for (const Case& c : cases) {
        int calls = 0;
        const float size = fit_value_text_size([&](float s) {
            ++calls;
            return c.width_at_12 * s / 12;
        });
        EXPECT_FLOAT_EQ(size, c.expected) << c.width_at_12;
        EXPECT_LE(calls, 7) << "measured below the floor";
    }
}

}  // namespace
