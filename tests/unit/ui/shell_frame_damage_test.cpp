/*
 * Checks that a frame redrawn only where it changed ends with the same pixels as one drawn in
 * full. One test calls the rectangle merging directly; the other two run a pseudo-random edited
 * scene through the drawing layer and the software backend. That scene loop is shared and takes
 * hooks before and after each frame, so one test can leave the framebuffer alone while the other
 * lends its own memory. The backend and the damage counters are global state: a test initialises
 * the backend before the loop, shuts it down after, and judges counters by their growth.
 */
#include "shell/frame_damage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "draw/shapes.h"
#include "shell/gfx.h"
#include "shell/gfx_soft.h"
#include "shell/text.h"

namespace {

using shell::PixelRect;

// A rectangle holds x0 and y0 but not x1 and y1, so {10, 10, 50, 20} and {50, 10, 90, 20} touch
// without sharing a pixel.
bool covers(const std::vector<PixelRect>& rects, int x, int y) {
    return std::any_of(rects.begin(), rects.end(), [x, y](const PixelRect& r) {
        return x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1;
    });
}

// The count is a range because a case may fix only bounds: the one with 70 boxes accepts anything
// from 1 to 8 rectangles.
struct MergeCase {
    const char* name;
    std::vector<PixelRect> boxes;
    int limit;
    size_t at_least, at_most;  // rectangles left
    // Taken from a default-built DamageMerge, so cases that don't name a value follow the
    // library's own default.
    int64_t pass_pixels = shell::DamageMerge{}.pass_pixels;
};

// Merged rectangles still cover every pixel of every box; neighbours and
// overlaps become one, far-apart boxes stay apart up to the limit.
TEST(MergeRects, CoverEveryBoxWithFewRectangles) {
    std::vector<PixelRect> many;
    // The boxes are 5 by 3 pixels and step by 13 and 7, so one box never touches the next; x wraps
    // at i = 31, where 403 becomes 3.
    for (int i = 0; i < 70; ++i) many.push_back({i * 13 % 400, i * 7 % 300, i * 13 % 400 + 5, i * 7 % 300 + 3});
    const MergeCase cases[] = {
        {"overlapping", {{10, 10, 50, 50}, {40, 40, 90, 90}}, 8, 1, 1},
        {"touching", {{10, 10, 50, 20}, {50, 10, 90, 20}}, 8, 1, 1},
        {"far apart", {{0, 0, 100, 100}, {900, 700, 1000, 800}}, 8, 2, 2},
        {"over the limit", {{0, 0, 90, 90}, {300, 0, 390, 90}, {600, 0, 690, 90}, {0, 300, 90, 390}}, 2, 2, 2},
        {"empty ones dropped", {{5, 5, 5, 50}, {7, 7, 2, 9}}, 8, 0, 0},
        {"more than merging looks at", many, 8, 1, 8},
        // 800 pixels wasted between them: joined where a pass costs more.
        {"near, passes dear", {{0, 0, 40, 20}, {0, 40, 40, 60}}, 8, 1, 1, 4096},
        {"near, passes cheap", {{0, 0, 40, 20}, {0, 40, 40, 60}}, 8, 2, 2, 512},
    };
    for (const MergeCase& c : cases) {
        // Merging works in place, so it gets a copy; the case's own boxes are still needed below
        // to test the coverage.
        std::vector<PixelRect> rects = c.boxes;
        shell::merge_rects(&rects, shell::DamageMerge{c.limit, c.pass_pixels});
        EXPECT_GE(rects.size(), c.at_least) << c.name;
        EXPECT_LE(rects.size(), c.at_most) << c.name;
        // Empty and inverted boxes run these loops zero times and so ask for no coverage.
        for (const PixelRect& box : c.boxes)
            for (int y = box.y0; y < box.y1; ++y)
                for (int x = box.x0; x < box.x1; ++x)
                    ASSERT_TRUE(covers(rects, x, y)) << c.name << " " << x << "," << y;
    }
}

// A deterministic stream of numbers for the scene edits.
struct Lcg {
    uint32_t state;
    // Returns 0 to n - 1, so n must not be zero. The state wraps at 32 bits, and the lowest 8 bits
    // are dropped because they repeat after short periods in a generator of this form.
    uint32_t next(uint32_t n) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % n;
    }
};

struct Item {
    // The last enumerator is the number of kinds and the bound for the random choice, so a new
    // kind belongs before it.
    enum Kind { plain, shape, outline, image, text, kinds } kind = plain;
    float x = 0, y = 0, w = 10, h = 10;
    Rgba color{1, 1, 1, 1};
    bool clipped = false;
};

// Frames of a scene edited a little between them (moved, recolored, added,
// removed, reordered, clipped, a texture refilled, the framebuffer resized),
// drawn by the drawing layer (set up by the caller): before_frame(width,
// height) is called before each frame is drawn, after_frame(index) once it
// is finished.
template <typename BeforeFrame, typename AfterFrame>
void draw_edited_frames(int frames, BeforeFrame before_frame, AfterFrame after_frame) {
    std::string error;
    DrawState state;
    ASSERT_TRUE(create_shape_material(&state.shape_material, &error)) << error;
    std::vector<uint8_t> texels(16 * 8 * 4);
    // The pattern runs through the alpha bytes too, so the image has texels of differing
    // translucency: byte 3 is 3 * 29 + 3 = 90.
    for (size_t i = 0; i < texels.size(); ++i) texels[i] = static_cast<uint8_t>(i * 29 + 3);
    const shell::Texture texture = shell::create_texture(16, 8, texels.data());

    // The fixed seed gives every run the same scene and edits, which lets a test compare frame i
    // of one run with frame i of another.
    Lcg lcg{2024};
    const auto random_item = [&lcg] {
        Item item;
        item.kind = static_cast<Item::Kind>(lcg.next(Item::kinds));
        // Positions run from -10 in steps of a tenth, so items can hang over the framebuffer's
        // edges and end between pixels.
        item.x = static_cast<float>(lcg.next(1900)) / 10.0f - 10;
        item.y = static_cast<float>(lcg.next(1300)) / 10.0f - 10;
        item.w = 1 + static_cast<float>(lcg.next(600)) / 10.0f;
        item.h = 1 + static_cast<float>(lcg.next(400)) / 10.0f;
        item.color = {lcg.next(256) / 255.0f, lcg.next(256) / 255.0f, lcg.next(256) / 255.0f,
                      lcg.next(3) == 0 ? 0.5f : 1.0f};
        item.clipped = lcg.next(5) == 0;
        return item;
    };
    std::vector<Item> scene;
    for (int i = 0; i < 30; ++i) scene.push_back(random_item());
    int width = 200, height = 140;
    for (int frame = 0; frame < frames; ++frame) {
        // Inserting or erasing can move the items in memory, so this reference must not be used
        // after cases 2 and 3 have changed the scene.
        Item& some = scene[lcg.next(static_cast<uint32_t>(scene.size()))];
        switch (lcg.next(9)) {
            case 0: some.x += 0.5f; break;
            case 1: some.color.g = lcg.next(256) / 255.0f; break;
            case 2: scene.insert(scene.begin() + lcg.next(static_cast<uint32_t>(scene.size())), random_item()); break;
            // The scene keeps at least 5 items; an empty one would make the next choice of an item
            // divide by zero.
            case 3: if (scene.size() > 5) scene.erase(scene.begin() + lcg.next(static_cast<uint32_t>(scene.size()))); break;
            case 4: std::swap(some, scene[lcg.next(static_cast<uint32_t>(scene.size()))]); break;
            case 5: some.clipped = !some.clipped; break;
            case 6:
                // Xor with a nonzero value always changes the byte. The item list stays as it was,
                // so only the texture's new contents can change the frame.
                texels[lcg.next(static_cast<uint32_t>(texels.size()))] ^= 0x5a;
                shell::update_texture(texture, texels.data());
                break;
            case 7: if (lcg.next(10) == 0) width = width == 200 ? 160 : 200; break;
            default: break;  // an unchanged frame now and then
        }
        shell::set_framebuffer_size(width, height);
        // Runs after the size is set and before the first drawing call, so a hook that lends
        // memory lends it for this frame's size.
        before_frame(width, height);
        shell::clear_scissor();
        shell::clear_background({30, 30, 28, 255});
        shell::set_camera(1, static_cast<float>(width), static_cast<float>(height));
        for (const Item& item : scene) {
            if (item.clipped)
                set_clip(state, Rect{40, 30, 90, 60});
            else
                set_clip(state, std::nullopt);
            const Rect rect{item.x, item.y, item.w, item.h};
            switch (item.kind) {
                case Item::plain: snapped_rect(state, item.x, item.y, item.w, item.h, item.color); break;
                case Item::shape: fill_round_rect(state, rect, 4, item.color); break;
                case Item::outline: stroke_round_rect(state, rect, 6, 1.5f, item.color); break;
                case Item::image: image_pill(state, rect, texture, 3, item.color); break;
                case Item::text:
                // The random choice stays below this value; the label only completes the switch.
                case Item::kinds:
                    shell::draw_text(shell::default_font(), "Zedudoz #1F7AE0", item.x, item.y, 12, 1, 1,
                                     {static_cast<uint8_t>(item.color.r * 255), 200, 90,
                                      static_cast<uint8_t>(item.color.a * 255)});
                    break;
            }
        }
        shell::clear_scissor();
        shell::finish_frame();
        after_frame(frame);
    }
    // Must happen while the backend is still up, so callers shut it down only after this function
    // returns.
    shell::destroy_texture(texture);
}

// The edited frames drawn where they changed; the damage check draws each in
// full as well and compares every pixel.
TEST(DamageRedraw, EditedFramesEqualAFullRedraw) {
    std::string error;
    ASSERT_TRUE(shell::gfx_init(shell::GfxBackend::software, &error)) << error;
    shell::soft::set_damage_check(true);
    const shell::soft::DamageCheck before = shell::soft::damage_check();
    draw_edited_frames(300, [](int, int) {}, [](int) {});
    shell::gfx_shutdown();
    const shell::soft::DamageCheck after = shell::soft::damage_check();
    shell::soft::set_damage_check(false);
    EXPECT_EQ(after.differing, before.differing);
    EXPECT_GT(after.frames - before.frames, 200u);
    EXPECT_GT(after.limited - before.limited, 150u) << "most frames were drawn only in part";
}

// Takes a copy, so the caller's pixels stay as they are. The bound is written as a sum because
// size() - 3 would wrap round for an empty vector.
std::vector<uint8_t> swap_red_blue(std::vector<uint8_t> pixels) {
    for (size_t i = 0; i + 3 < pixels.size(); i += 4) std::swap(pixels[i], pixels[i + 2]);
    return pixels;
}

// The same frames drawn into blue-first memory lent as the framebuffer, as
// the window shell lends a window surface, hold the bytes of the backend's
// own RGBA framebuffer with red and blue swapped, read back the same, and
// pass the damage check. A resize lends new memory, drawn whole. One
// drawing layer for both runs: the glyph atlas outlives it.
TEST(DamageRedraw, LentBlueFirstFramebufferHoldsTheSameFrames) {
    std::string error;
    ASSERT_TRUE(shell::gfx_init(shell::GfxBackend::software, &error)) << error;
    constexpr int frames = 150;
    std::vector<std::vector<uint8_t>> own(frames), own_read(frames);
    // Copies the bytes, since later frames are drawn over the same framebuffer. It counts on rows
    // following each other without gaps.
    const auto raw = [] {
        const shell::soft::Target& target = shell::soft::framebuffer();
        return std::vector<uint8_t>(target.pixels,
                                    target.pixels + static_cast<size_t>(target.width) * target.height * 4);
    };
    draw_edited_frames(frames, [](int, int) {}, [&](int frame) {
        ASSERT_EQ(shell::soft::framebuffer().order, shell::soft::PixelOrder::rgba);
        own[frame] = raw();
        int w = 0, h = 0;
        ASSERT_TRUE(shell::read_framebuffer(&own_read[frame], &w, &h));
    });

    shell::soft::set_damage_check(true);
    const shell::soft::DamageCheck before = shell::soft::damage_check();
    std::vector<uint8_t> surface;
    const auto lend = [&surface](int width, int height) {
        const size_t bytes = static_cast<size_t>(width) * height * 4;
        // The height is fixed, so a new width always shows in the byte count: 112000 bytes at 200
        // wide, 89600 at 160.
        const bool fresh = surface.size() != bytes;
        if (fresh) surface.assign(bytes, 0x5a);  // not black: what a new surface may hold
        shell::soft::lend_framebuffer(surface.data(), width, height, shell::soft::PixelOrder::bgra, fresh);
    };
    draw_edited_frames(frames, lend, [&](int frame) {
        // Shows that the frame went into the lent memory and not into a framebuffer of the
        // backend's own.
        ASSERT_EQ(shell::soft::framebuffer().pixels, surface.data()) << "frame " << frame;
        // The comparison below walks the second range as far as the first one reaches, so the
        // lengths must agree first.
        ASSERT_EQ(surface.size(), own[frame].size()) << "frame " << frame;
        const std::vector<uint8_t> rgba = swap_red_blue(surface);
        const auto mismatch = std::mismatch(own[frame].begin(), own[frame].end(), rgba.begin());
        ASSERT_TRUE(mismatch.first == own[frame].end())
            << "frame " << frame << " byte " << (mismatch.first - own[frame].begin());
        // Reading back must give the first run's bytes without a swap here, although the memory
        // now holds blue first.
        std::vector<uint8_t> read;
        int w = 0, h = 0;
        ASSERT_TRUE(shell::read_framebuffer(&read, &w, &h));
        ASSERT_TRUE(read == own_read[frame]) << "frame " << frame << " read back";
    });
    shell::gfx_shutdown();
    const shell::soft::DamageCheck after = shell::soft::damage_check();
    shell::soft::set_damage_check(false);
    EXPECT_EQ(after.differing, before.differing);
    EXPECT_GT(after.limited - before.limited, 70u) << "most frames were drawn only in part";
}

}  // namespace
