/*
 * Checks that the renderer leaves out frames equal to the last one, yet presents each real change.
 * The fixture draws a small scene whose fields each feed a different kind of render state, and
 * tells from the presented-frame counter whether the frame went out. Setup repeats the base scene
 * until it is skipped, so each test starts with that scene already on screen. Within a test the
 * order of draws matters, because each frame is judged against the one before.
 */
#include <cstdint>
#include <vector>

#include "render_window.h"

namespace {

class FrameSkipTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        const uint8_t gray[4] = {texture_gray, texture_gray, texture_gray, 255};
        texture = shell::create_texture(1, 1, gray);
        // The window may still get its first expose events: present the
        // same frame until one goes unpresented.
        for (int frame = 0; frame < 200; ++frame)
            if (!draw({}, false)) return;
        FAIL() << "an unchanged frame was presented 200 times";
    }
    void TearDown() override { shell::destroy_texture(texture); }

    // The defaults are the base scene, which the tests draw as `{}`.
    struct Scene {
        shell::Color8 color{200, 100, 50, 255};
        float radius = 6;
        int scissor_w = 512;
        uint8_t texture_gray = 90;
    };

    // Draws one frame of the scene and ends it; true when it was presented.
    bool draw(const Scene& scene, bool read_back, Pixels* pixels = nullptr) {
        DrawState state = begin_frame(1);
        // Uploads only when the gray differs from what the texture holds, so an unchanged scene
        // records no texture update.
        if (scene.texture_gray != texture_gray) {
            texture_gray = scene.texture_gray;
            const uint8_t gray[4] = {texture_gray, texture_gray, texture_gray, 255};
            shell::update_texture(texture, gray);
        }
        // At width 100 the clip cuts the textured square, which spans x 90 to 110, in half and
        // leaves the other two shapes whole.
        shell::set_scissor(0, 0, scene.scissor_w, 512);
        shell::draw_rect(10, 10, 20, 20, scene.color);
        fill_round_rect(state, {40, 10, 40, 40}, scene.radius, Rgba{1, 1, 1, 1});
        shell::draw_texture_rect(texture, 90, 10, 20, 20, {255, 255, 255, 255});
        shell::clear_scissor();
        // Taken before the frame ends, since ending it is what may present it.
        const uint64_t before = shell::presented_frames();
        if (read_back) {
            Pixels read = finish_frame();
            if (pixels) *pixels = read;
        } else {
            shell::end_frame();
        }
        return shell::presented_frames() == before + 1;
    }

    shell::Texture texture;
    // What the texture holds now. It starts equal to the Scene default, so the first base frame
    // needs no upload.
    uint8_t texture_gray = 90;
};

TEST_F(FrameSkipTest, AnUnchangedFrameIsNeitherDrawnNorPresented) {
    EXPECT_FALSE(draw({}, false));
    // Commands without draw calls: the frame was recorded, then dropped before anything was drawn.
    EXPECT_EQ(shell::gfx_stats().draw_calls, 0);
    EXPECT_GT(shell::gfx_stats().commands, 0);
}

TEST_F(FrameSkipTest, EveryVisibleChangeIsPresentedInItsOwnFrame) {
    struct Case {
        const char* what;
        Scene scene;
    };
    // Each scene departs from the base in one field, the color by a single step of blue, 50 to 51.
    Scene color, radius, scissor, texture_content;
    color.color.b = 51;
    radius.radius = 7;
    scissor.scissor_w = 100;
    texture_content.texture_gray = 255;
    for (const Case& c : {Case{"color", color}, Case{"uniform", radius}, Case{"scissor", scissor},
                          Case{"texture content", texture_content}}) {
        EXPECT_TRUE(draw(c.scene, false)) << c.what;
        EXPECT_GT(shell::gfx_stats().draw_calls, 0) << c.what;
        // Back to the base scene: a change again.
        EXPECT_TRUE(draw({}, false)) << c.what;
        // The repeat must be skipped, which shows that the base scene has settled before the next
        // case.
        EXPECT_FALSE(draw({}, false)) << c.what;
    }
}

// The self-test reads the frame back: the read shows the frame, drawn anew
// into a back buffer whose content is undefined after the last swap.
TEST_F(FrameSkipTest, AReadBackShowsAnUnchangedFrame) {
    // A green frame goes first, so a leftover buffer would show green at (20, 20) instead of the
    // base color.
    Scene other;
    other.color = {0, 255, 0, 255};
    ASSERT_TRUE(draw(other, false));
    ASSERT_TRUE(draw({}, false));
    ASSERT_FALSE(draw({}, false));
    Pixels pixels;
    // The result is ignored: this test is about the pixels read, not about whether this frame is
    // presented.
    draw({}, true, &pixels);
    EXPECT_EQ(pixels.at(20, 20), (shell::Color8{200, 100, 50, 255}));
    // Inside the textured square: a white tint leaves the texture's gray of 90 as it is.
    EXPECT_EQ(pixels.at(100, 20), (shell::Color8{90, 90, 90, 255}));
    EXPECT_EQ(pixels.at(300, 300), (shell::Color8{0, 0, 0, 255}));
    // Reading back must not make the next equal frame look changed.
    EXPECT_FALSE(draw({}, false));
}

TEST_F(FrameSkipTest, AStaleScreenGetsTheFrameAgain) {
    // The mark forces out one equal frame and is then used up, so the second draw is skipped
    // again.
    shell::mark_screen_stale();
    EXPECT_TRUE(draw({}, false));
    EXPECT_FALSE(draw({}, false));
}

TEST_F(FrameSkipTest, FramesRunCountsSkippedFramesToo) {
    const uint64_t run = shell::frames_run();
    const uint64_t presented = shell::presented_frames();
    draw({}, false);
    draw({}, false);
    // Two skipped frames raise the run count by 2 and the presented count by 0.
    EXPECT_EQ(shell::frames_run(), run + 2);
    EXPECT_EQ(shell::presented_frames(), presented);
}

}  // namespace
