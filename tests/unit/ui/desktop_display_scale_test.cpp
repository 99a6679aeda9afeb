/*
 * Tests how the window scale is picked from three texts: the X resources, GDK_SCALE and
 * QT_SCALE_FACTOR. The first source with a usable number decides, and a missing or unreadable one
 * passes the choice on to the next. With none left the scale is 1.
 */
#include <gtest/gtest.h>

#include "desktop/display_scale.h"

namespace {

// A null pointer stands for a source that is not set.
struct Case {
    const char* name;
    const char* resources;
    const char* gdk_scale;
    const char* qt_scale_factor;
    double expected;
};

TEST(X11WindowScale, XftDpiThenGdkThenQt) {
    // The dpi is divided by 96, so 144 gives 1.5. A dpi of 72 would give 0.75 and is raised to 1,
    // yet it still counts as found and keeps GDK_SCALE from being used.
    const Case cases[] = {
        {"nothing set", nullptr, nullptr, nullptr, 1},
        {"Xft.dpi 192", "Xft.dpi:\t192\n", nullptr, nullptr, 2},
        {"Xft.dpi 144 among others", "Xcursor.size:\t24\nXft.dpi:\t144\nXft.hinting:\t1\n",
         nullptr, nullptr, 1.5},
        {"fractional dpi, spaces, no final newline", "Xft.dpi :  120.0", nullptr, nullptr, 1.25},
        {"the last entry wins", "Xft.dpi:\t96\nXft.dpi:\t192\n", nullptr, nullptr, 2},
        {"below 96 gives 1", "Xft.dpi:\t72\n", "2", nullptr, 1},
        {"Xft.dpi before GDK_SCALE", "Xft.dpi:\t144\n", "2", "3", 1.5},
        {"GDK_SCALE without Xft.dpi", "Xft.antialias:\t1\n", "2", "3", 2},
        {"QT_SCALE_FACTOR last", nullptr, nullptr, "1.75", 1.75},
        {"unreadable values are skipped", "Xft.dpi:\tlots\n", "two", "1.5", 1.5},
        {"zero and negative are skipped", "Xft.dpi:\t0\n", "-2", nullptr, 1},
        {"a longer name is not Xft.dpi", "Xft.dpiX:\t192\n*Xft.dpi:\t192\n", nullptr, nullptr, 1},
        {"trailing text is not a number", "Xft.dpi:\t192 dpi\n", nullptr, nullptr, 1},
        {"infinity is not a scale", nullptr, "inf", nullptr, 1},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(desktop::x11_window_scale(c.resources, c.gdk_scale, c.qt_scale_factor),
                         c.expected)
            << c.name;
}

}  // namespace
