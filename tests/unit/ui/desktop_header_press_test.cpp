/*
 * Replays short series of header presses and checks which of them complete a double click. Presses
 * run in order through one HeaderClicks record, where each call leaves what the next is compared
 * with.
 */
#include <gtest/gtest.h>

#include <vector>

#include "desktop/header_press.h"

namespace {

// Time is in seconds and x, y in pixels; double_click is the answer expected for this press.
struct Press {
    double time;
    int32_t x, y;
    bool double_click;
};

struct Case {
    const char* name;
    std::vector<Press> presses;
};

TEST(HeaderPress, DoubleClicksWithinTimeAndDistance) {
    const Case cases[] = {
        {"a single press", {{1.0, 100, 16, false}}},
        {"second press 0.4 s later, 4 pixels off each way",
         {{1.0, 100, 16, false}, {1.4, 104, 12, true}}},
        {"too late", {{1.0, 100, 16, false}, {1.41, 100, 16, false}}},
        {"too far across", {{1.0, 100, 16, false}, {1.1, 105, 16, false}}},
        {"too far down", {{1.0, 100, 16, false}, {1.1, 100, 21, false}}},
        {"a late press starts the next double click",
         {{1.0, 100, 16, false}, {2.0, 100, 16, false}, {2.2, 100, 16, true}}},
        {"a third press starts anew",
         {{1.0, 100, 16, false}, {1.1, 100, 16, true}, {1.2, 100, 16, false},
          {1.3, 100, 16, true}}},
        {"presses in one instant", {{5.0, 50, 10, false}, {5.0, 50, 10, true}}},
    };
    for (const Case& c : cases) {
        // A new record for each case keeps presses of one case from pairing with those of the
        // next. Exactly 4 pixels still counts, 5 does not.
        desktop::HeaderClicks clicks;
        for (size_t i = 0; i < c.presses.size(); ++i) {
            const Press& p = c.presses[i];
            EXPECT_EQ(desktop::press_completes_double_click(clicks, p.time, p.x, p.y),
                      p.double_click)
                << c.name << ", press " << i;
        }
    }
}

}  // namespace
