// The committed program icon matches its description: 821 x 821 RGBA, red
// disk at the top, green lower left, blue lower right, on a white halo,
// transparent outside; and it survives the resampling to window icon sizes.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "shell/image.h"

namespace {

struct Probe {
    const char* what;
    int x, y;
    // A plain function pointer suffices because the probe lambdas capture nothing. px points at
    // the four bytes R, G, B, A of one pixel.
    bool (*holds)(const uint8_t* px);
};

shell::Image load_icon() {
    std::ifstream file(ZED_TEST_DATA_DIR "/../../assets/icon.png", std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration; the empty
    // braces are the end-of-stream iterator.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), {});
    shell::Image image;
    std::string error;
    EXPECT_TRUE(shell::decode_png(bytes.data(), bytes.size(), &image, &error)) << error;
    return image;
}

TEST(Icon, ThreeDisksOnAWhiteHaloTransparentOutside) {
    const shell::Image icon = load_icon();
    // load_icon() only records a failed decode and still returns, so these assertions must stop
    // the test before the probes index the pixels.
    ASSERT_EQ(icon.width, 821);
    ASSERT_EQ(icon.height, 821);
    const Probe probes[] = {
        {"red at the top", 410, 170, [](const uint8_t* p) { return p[0] > p[1] + 80 && p[0] > p[2] + 80; }},
        {"green lower left", 200, 560, [](const uint8_t* p) { return p[1] > p[0] + 60 && p[1] > p[2] + 30; }},
        {"blue lower right", 620, 560, [](const uint8_t* p) { return p[2] > p[0] + 60 && p[2] > p[1] + 30; }},
        {"white halo below", 410, 680,
         [](const uint8_t* p) { return p[0] > 240 && p[1] > 240 && p[2] > 240 && p[3] > 150; }},
        {"transparent corner", 0, 0, [](const uint8_t* p) { return p[3] == 0; }},
        {"transparent corner", 820, 820, [](const uint8_t* p) { return p[3] == 0; }},
        {"transparent edge", 410, 0, [](const uint8_t* p) { return p[3] == 0; }},
    };
    for (const Probe& probe : probes) {
        // Rows are packed without padding: the corner 820,820 is pixel 820 * 821 + 820 = 674040,
        // the last of 674041.
        const uint8_t* px = icon.rgba.data() + (size_t(probe.y) * icon.width + probe.x) * 4;
        EXPECT_TRUE(probe.holds(px)) << probe.what << " at " << probe.x << "," << probe.y << ": "
                                     << int(px[0]) << " " << int(px[1]) << " " << int(px[2]) << " "
                                     << int(px[3]);
    }
}

TEST(Icon, KeepsItsThreeColorsAtSixteenPixels) {
    const shell::Image small = shell::resize_lanczos3(load_icon(), 16, 16);
    ASSERT_EQ(small.width, 16);
    auto at = [&](int x, int y) { return small.rgba.data() + (size_t(y) * 16 + x) * 4; };
    // One small pixel covers about 51.3 source pixels, so 8,3 is centred near 436,180 in the icon,
    // close to the red probe above. The margins are partly lower than at full size, since
    // shrinking blends neighbouring colors.
    const uint8_t* red = at(8, 3);
    const uint8_t* green = at(4, 11);
    const uint8_t* blue = at(12, 11);
    EXPECT_GT(red[0], red[2] + 60);
    EXPECT_GT(green[1], green[0] + 40);
    EXPECT_GT(blue[2], blue[0] + 60);
    EXPECT_EQ(at(0, 0)[3], 0);
}

}  // namespace
