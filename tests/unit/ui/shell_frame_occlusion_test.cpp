/*
 * Checks how drawing is saved beneath opaque draws, from the geometry up to whole frames. The
 * first test takes the rectangles inside which a draw is said to hide everything and proves it by
 * drawing over two different backgrounds. The next replays the planned parts as lists of command
 * numbers, without drawing, and compares them with running all commands in order. Two more count,
 * pixel by pixel, how often the rectangle helpers cover a place. The last draws changing scenes
 * through the global software backend, which must be initialised first, and reads its damage
 * counters around each scene.
 */
#include "shell/frame_occlusion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "draw/shapes.h"
#include "shell/gfx.h"
#include "shell/gfx_soft.h"
#include "shell/raster.h"
#include "shell/shape_shader.h"

namespace {

using shell::CommandFill;
using shell::PixelRect;
using shell::Vertex;

// The right and bottom edges are outside, so adjoining rectangles never both hold a pixel.
bool contains(const PixelRect& r, int x, int y) {
    return x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1;
}

// Used for the frame list, the camera and the pixel buffers alike; each buffer must hold width *
// height * 4 bytes.
constexpr int width = 64, height = 48;

// The defaults describe an opaque, upright, unscissored quad for which no interior is expected; a
// case sets just what differs.
struct InteriorCase {
    const char* name;
    CommandFill::Kind kind;
    float x0, y0, x1, y1;  // the quad, in pixels
    float radius = 0, stroke = 0, blur = 1, checker = 0;
    uint8_t alpha = 255;        // of the vertex colors
    uint8_t texel_alpha = 255;  // of one texel of the texture
    shell::Scissor scissor{};
    enum Shape { upright, turned, overlapping_triangles } shape = upright;
    // Pixels the interiors must hold; empty: there must be none.
    PixelRect inside{};
};

// The frame list of a clear and the case's quad, settled.
void record(const InteriorCase& c, shell::FrameList* frame) {
    frame->clear();
    frame->target_width = width;
    frame->target_height = height;
    // Maps pixels to the range -1 to 1 with y pointing down: x = 0 gives -1 and x = 64 gives 1,
    // while y = 0 gives 1 and y = 48 gives -1.
    const shell::Camera camera{2.0f / width, -2.0f / height, -1, 1};  // one unit per pixel
    // The clear is recorded first and so becomes command 0, which leaves the quad at index 1,
    // where the drawing and the test look for it.
    frame->record_clear({30, 30, 28, 255}, camera);
    const float uniforms[8] = {c.x1 - c.x0, c.y1 - c.y0, c.radius, c.stroke, c.blur, c.checker, 0, 0};
    shell::DrawBinding binding;
    // An unknown kind is recorded like a plain quad. It differs only in what the test tells the
    // rule, which must then find nothing.
    binding.material = c.kind == CommandFill::shape ? 1 : 0;
    binding.texture = 1;
    binding.scissor = c.scissor;
    binding.camera = camera;
    binding.uniforms = uniforms;
    binding.uniform_count = c.kind == CommandFill::shape ? 8 : 0;
    const shell::Color8 color{200, 120, 40, c.alpha};
    Vertex quad[4] = {{c.x0, c.y0, 0, 0, 0, color},
                      {c.x1, c.y0, 0, 1, 0, color},
                      {c.x1, c.y1, 0, 1, 1, color},
                      {c.x0, c.y1, 0, 0, 1, color}};
    // A quarter of a pixel is enough to tilt the edges: the top of the plain quad runs from y = 6
    // to 6.25 and its bottom from 41.75 to 42.
    if (c.shape == InteriorCase::turned) quad[1].y += 0.25f, quad[3].y -= 0.25f;
    const uint16_t two_triangles[6] = {0, 1, 2, 0, 2, 3};
    // The two triangles overlap in the right quarter of the quad and leave the left quarter
    // undrawn, although their corners still span the whole quad. A rule that looked only at the
    // corners would claim too much.
    const uint16_t overlapping[6] = {0, 1, 2, 1, 2, 3};  // both hold the corners 1 and 2
    frame->record_draw(binding, quad, 4,
                       c.shape == InteriorCase::overlapping_triangles ? overlapping : two_triangles, 6);
    // Comes last, since the list is read as finished from here on.
    frame->settle();
}

// The case's draw over the given framebuffer, as the software backend draws it.
void render(const InteriorCase& c, const shell::FrameList& frame, const std::vector<uint8_t>& texels,
            std::vector<uint8_t>* pixels, bool per_pixel) {
    // Draws the quad alone. The recorded clear is passed over, as it would wipe out the background
    // that the caller wants to see through the quad.
    const shell::Command& command = frame.commands[1];
    shell::soft::Draw draw = shell::soft::command_draw(frame, command);
    draw.program = c.kind == CommandFill::shape ? shell::shape_fragment : nullptr;
    // The size has to match the 4 by 4 texels that the test fills.
    draw.texture = {texels.data(), 4, 4};
    draw.per_pixel = per_pixel;
    shell::soft::draw({pixels->data(), width, height}, draw);
}

// The interiors the rule finds hold only pixels that the draw writes the
// same over any framebuffer: drawn over black and over noise, on the fast
// path and pixel by pixel, they read the same there. Where the rule must
// find something, it holds the pixels the case names.
TEST(OpaqueInteriors, HoldOnlyPixelsWrittenTheSameOverAnything) {
    using Case = InteriorCase;
    // A quad of the default material, 8..56 x 6..42, and a rounded rect of
    // radius 10 over 4..60 x 4..44, each with one thing changed.
    const auto plain = [](const char* name, const std::function<void(Case&)>& change) {
        // The pixels named for the full plain quad stay two pixels inside each edge, so the rule
        // may be cautious at the border without failing.
        Case c{name, CommandFill::plain, 8, 6, 56, 42};
        change(c);
        return c;
    };
    // With radius 10 the corners take up x below 14 and from 50, and y above 14 and from 34.
    // Between them lie a wide band and a tall band that form a cross. No single rectangle holds
    // both, so two cases name one band each and the rule may return two rectangles.
    const auto shape = [](const char* name, const std::function<void(Case&)>& change) {
        Case c{name, CommandFill::shape, 4, 4, 60, 44};
        c.radius = 10;
        change(c);
        return c;
    };
    const Case cases[] = {
        plain("plain quad", [](Case& c) { c.inside = {10, 8, 54, 40}; }),
        plain("plain quad at fractions", [](Case& c) {
            // The pixels wholly inside are 9..55 by 7..41, which still hold the named 10..54 by
            // 8..40.
            c.x0 = 8.3f, c.y0 = 6.7f, c.x1 = 55.6f, c.y1 = 41.2f;
            c.inside = {10, 8, 54, 40};
        }),
        plain("plain quad, translucent color", [](Case& c) { c.alpha = 254; }),
        plain("plain quad, translucent texel", [](Case& c) { c.texel_alpha = 128; }),
        plain("plain quad, turned", [](Case& c) { c.shape = Case::turned; }),
        plain("overlapping triangles", [](Case& c) { c.shape = Case::overlapping_triangles; }),
        plain("plain quad, scissored", [](Case& c) {
            // A scissor is given as position and size, so this one ends at x = 40 and y = 30, and
            // the interior has to end there too.
            c.scissor = {true, 20, 0, 20, 30};
            c.inside = {21, 8, 40, 30};
        }),
        plain("unknown material", [](Case& c) { c.kind = CommandFill::unknown; }),
        shape("rounded rect", [](Case& c) { c.inside = {8, 17, 56, 31}; }),
        shape("rounded rect, its other band", [](Case& c) { c.inside = {17, 8, 47, 40}; }),
        shape("rounded rect, soft edge", [](Case& c) {
            // The soft edge reaches further in than the corners do here, so the named pixels keep
            // 10 away from every side.
            c.radius = 3, c.blur = 6;
            c.inside = {14, 14, 50, 34};
        }),
        shape("rounded rect, translucent color", [](Case& c) { c.alpha = 200; }),
        shape("rounded rect, translucent texel", [](Case& c) { c.texel_alpha = 0; }),
        shape("outline", [](Case& c) { c.stroke = 3; }),
        shape("pill", [](Case& c) {
            // The height is now 20, twice the radius, so the ends are half circles.
            c.y0 = 14, c.y1 = 34;
            c.inside = {16, 16, 48, 32};
        }),
        shape("checkerboard pill, translucent", [](Case& c) {
            // An interior is expected in spite of the translucent color and texel: with a
            // checkerboard, neither may let the background through.
            c.y0 = 14, c.y1 = 34, c.checker = 3, c.alpha = 90, c.texel_alpha = 0;
            c.inside = {16, 16, 48, 32};
        }),
        shape("rounded rect, scissored", [](Case& c) {
            // Cuts the shape to rows 20 to 27, which lie wholly within the wide band.
            c.scissor = {true, 0, 20, 64, 8};
            c.inside = {8, 20, 56, 28};
        }),
    };
    // Ties the row functions to the same fragment program that the shape draws carry. It must come
    // before them, so that the fast path is tested as well as the drawing pixel by pixel.
    shell::soft::set_row_program(shell::shape_fragment, shell::soft::shape_row, shell::soft::shape_pair,
                                 shell::soft::shape_terms);
    for (const InteriorCase& c : cases) {
        std::vector<uint8_t> texels(4 * 4 * 4);
        for (size_t i = 0; i < texels.size(); ++i) texels[i] = static_cast<uint8_t>(i * 53 + 7);
        // Makes every texel opaque before one gets the case's alpha, so that single texel decides
        // whether the texture counts as opaque.
        for (size_t i = 3; i < texels.size(); i += 4) texels[i] = 255;
        // Texel 5 is column 1 of row 1, and its alpha is byte 23.
        texels[5 * 4 + 3] = c.texel_alpha;  // an inner texel, sampled in the middle
        shell::FrameList frame;
        record(c, &frame);
        std::vector<shell::FrameItem> items;
        shell::frame_items(frame, &items);
        // Also guards the access to items[1], the quad; the first item is the clear.
        ASSERT_EQ(items.size(), 2u) << c.name;
        const CommandFill fill{c.kind, c.texel_alpha == 255};
        // Only the first n entries are filled in, and the checks below look no further.
        PixelRect interiors[2];
        const int n = shell::opaque_interiors(frame, items[1], fill, interiors);
        const auto in_interior = [&](int x, int y) {
            return std::any_of(interiors, interiors + n, [&](const PixelRect& r) { return contains(r, x, y); });
        };
        if (c.inside.empty()) {
            EXPECT_EQ(n, 0) << c.name;
        } else {
            // The interiors may be larger than the named pixels. Whatever they hold beyond these
            // is tested by the drawing below.
            ASSERT_GT(n, 0) << c.name;
            for (int y = c.inside.y0; y < c.inside.y1; ++y)
                for (int x = c.inside.x0; x < c.inside.x1; ++x)
                    ASSERT_TRUE(in_interior(x, y)) << c.name << ": " << x << "," << y << " left out";
        }
        for (const bool per_pixel : {false, true}) {
            // The backgrounds differ in alpha as well, 0 against 255, so a draw that let only the
            // alpha through would be caught too.
            std::vector<uint8_t> over_black(width * height * 4, 0), over_noise(width * height * 4);
            for (size_t i = 0; i < over_noise.size(); ++i)
                over_noise[i] = i % 4 == 3 ? 255 : static_cast<uint8_t>(i * 97 + 13);
            render(c, frame, texels, &over_black, per_pixel);
            render(c, frame, texels, &over_noise, per_pixel);
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    if (!in_interior(x, y)) continue;
                    // Rows follow each other from the top: pixel (10, 8) starts at byte (8 * 64 +
                    // 10) * 4 = 2088.
                    const size_t at = (static_cast<size_t>(y) * width + x) * 4;
                    ASSERT_TRUE(std::equal(over_black.begin() + at, over_black.begin() + at + 4,
                                           over_noise.begin() + at))
                        << c.name << ": " << x << "," << y << " shows what was under it";
                }
            }
        }
    }
}

// Pixel histories: each command adds itself to every pixel of the
// rectangle it is drawn in, an occluder starts its interior's pixels
// afresh. Drawn by the plan's parts, each pixel must end with the history
// that all commands in order give it.
struct PlanCase {
    const char* name;
    PixelRect rect;
    // Commands are numbered from 0 up to, not including, this count.
    uint32_t commands;
    std::vector<shell::Occluder> occluders;
    size_t left_out;  // (pixel, command) pairs the parts must leave out, at least
};

TEST(PlanParts, GiveEveryPixelWhatAllCommandsGiveIt) {
    // Commands 1 to 40 each get a 12 by 12 interior, shifted 5 to the right from one to the next.
    // Many overlap and the last reaches past the rectangle. The case has 42 commands, so one lies
    // before all the occluders and one after.
    std::vector<shell::Occluder> many;
    for (int i = 0; i < 40; ++i)
        many.push_back({static_cast<uint32_t>(1 + i), {i * 5, (i * 7) % 40, i * 5 + 12, (i * 7) % 40 + 12}});
    // The last number is the clipped interior's area times the commands before it. For the one
    // partly outside, 20 * 20 pixels lie in the rectangle and commands 0 and 1 are hidden there,
    // which makes 800. One case lists its occluders out of command order.
    const PlanCase cases[] = {
        {"no occluder", {0, 0, 40, 30}, 3, {}, 0},
        {"one inside", {0, 0, 40, 30}, 3, {{1, {10, 5, 30, 25}}}, 20 * 20},
        {"one partly outside", {0, 0, 40, 30}, 3, {{2, {20, 10, 60, 50}}}, 20 * 20 * 2},
        {"one over the whole rectangle", {5, 5, 15, 15}, 4, {{2, {0, 0, 40, 40}}}, 10 * 10 * 2},
        {"one outside", {0, 0, 40, 30}, 3, {{1, {50, 50, 60, 60}}}, 0},
        {"the first command's hides nothing", {0, 0, 40, 30}, 3, {{0, {0, 0, 40, 30}}}, 0},
        {"drawn before what lies on it", {0, 0, 40, 30}, 4, {{1, {0, 0, 40, 30}}}, 40 * 30},
        {"two over the whole rectangle", {0, 0, 40, 30}, 4, {{1, {0, 0, 40, 30}}, {3, {0, 0, 40, 30}}},
         40 * 30 * 3},
        {"two apart", {0, 0, 60, 20}, 4, {{1, {2, 2, 20, 18}}, {2, {30, 2, 58, 18}}},
         18 * 16 + 28 * 16 * 2},
        {"two overlapping", {0, 0, 40, 40}, 5, {{3, {5, 5, 30, 30}}, {1, {0, 0, 20, 40}}}, 25 * 25 * 3},
        {"more than the parts allow", {0, 0, 200, 60}, 42, many, 1},
    };
    for (const PlanCase& c : cases) {
        std::vector<shell::DrawPart> parts;
        shell::plan_parts(c.rect, c.commands, c.occluders, 1, &parts);
        EXPECT_LE(parts.size(), static_cast<size_t>(shell::max_parts)) << c.name;
        const auto hides = [&](uint32_t command, int x, int y) {
            return std::any_of(c.occluders.begin(), c.occluders.end(), [&](const shell::Occluder& o) {
                return o.command == command && contains(o.interior, x, y);
            });
        };
        size_t drawn = 0;
        for (int y = c.rect.y0; y < c.rect.y1; ++y) {
            for (int x = c.rect.x0; x < c.rect.x1; ++x) {
                std::vector<uint32_t> want, got;
                for (uint32_t k = 0; k < c.commands; ++k) {
                    // The occluder's own number is added after the clearing, so a history starts
                    // with it: with 3 commands and an occluder at 1, a hidden pixel gets 1, 2 and
                    // any other pixel 0, 1, 2.
                    if (hides(k, x, y)) want.clear();
                    want.push_back(k);
                }
                // Parts are replayed in the order of the plan, and a pixel held by several
                // collects the commands of each in turn. A command missing, repeated or out of
                // order shows up as a different history.
                for (const shell::DrawPart& part : parts) {
                    if (!contains(part.rect, x, y)) continue;
                    for (uint32_t k = part.begin; k < part.end; ++k) {
                        if (hides(k, x, y)) got.clear();
                        got.push_back(k);
                        // Counts work done, so clearing a history does not take it back: a hidden
                        // command that is drawn anyway gives the right pixel but saves nothing.
                        ++drawn;
                    }
                }
                ASSERT_EQ(got, want) << c.name << " at " << x << "," << y;
            }
        }
        const size_t all = static_cast<size_t>(c.rect.x1 - c.rect.x0) * (c.rect.y1 - c.rect.y0) * c.commands;
        // The minimum keeps the unsigned difference from wrapping if the parts draw more than all
        // commands would. For the one inside, 40 * 30 * 3 = 3600 pairs allow at most 3200 to be
        // drawn.
        EXPECT_GE(all - std::min(all, drawn), c.left_out) << c.name;
        for (const shell::DrawPart& part : parts) EXPECT_TRUE(!part.rect.empty()) << c.name;
    }
}

TEST(Subtract, LeavesTheRectangleOutsideTheHoleOnce) {
    const PixelRect rect{0, 0, 20, 16};
    // The holes lie inside, match the rectangle, cut off its left side, cut off a corner and miss
    // it altogether. The first takes 7 * 6 of the 320 pixels and leaves 278.
    const PixelRect holes[] = {{5, 4, 12, 10}, {0, 0, 20, 16}, {-5, -5, 8, 30}, {15, 10, 40, 40}, {30, 30, 40, 40}};
    for (const PixelRect& hole : holes) {
        // A hole in the middle leaves at most four pieces, one for each side.
        PixelRect out[4];
        const int n = shell::subtract(rect, hole, out);
        // The scan goes past the rectangle on every side, so a piece that sticks out is counted as
        // well.
        for (int y = -2; y < 20; ++y) {
            for (int x = -2; x < 24; ++x) {
                const int times = static_cast<int>(std::count_if(out, out + n, [&](const PixelRect& r) {
                    return contains(r, x, y);
                }));
                EXPECT_EQ(times, contains(rect, x, y) && !contains(hole, x, y) ? 1 : 0)
                    << hole.x0 << "," << hole.y0 << " at " << x << "," << y;
            }
        }
    }
}

struct SeparateCase {
    const char* name;
    std::vector<PixelRect> rects;
    int64_t min_overlap;
    // True permits double cover without asking for it; the pixels must still be covered at least
    // once.
    bool overlaps_left;  // whether some pixel may still be under two pieces
};

// The pieces cover exactly the rectangles' pixels, and where every overlap
// is large enough, each pixel once.
TEST(SeparateRects, CoverTheRectanglesWithoutLargeOverlaps) {
    std::vector<PixelRect> stairs, grid;
    // Each step is 20 by 16 and moves by 3 and 2, so neighbours share 17 * 14 = 238 pixels, and
    // all five overlap in the middle.
    for (int i = 0; i < 5; ++i) stairs.push_back({i * 3, i * 2, i * 3 + 20, i * 2 + 16});
    // Ten columns and ten rows cross in 100 places of 3 by 3 pixels, more overlaps than have to be
    // resolved within the bound on the pieces.
    for (int i = 0; i < 10; ++i) grid.push_back({i * 6, 0, i * 6 + 3, 60});
    for (int i = 0; i < 10; ++i) grid.push_back({0, i * 6, 60, i * 6 + 3});
    const SeparateCase cases[] = {
        {"apart", {{0, 0, 10, 10}, {20, 0, 30, 10}}, 1, false},
        {"a band across a column", {{30, 5, 36, 60}, {0, 20, 60, 40}}, 1, false},
        {"one inside another", {{0, 0, 40, 40}, {10, 10, 20, 20}}, 1, false},
        {"the same twice", {{4, 4, 30, 30}, {4, 4, 30, 30}}, 1, false},
        {"empty ones", {{5, 5, 5, 50}, {0, 0, 8, 8}}, 1, false},
        {"a small overlap kept", {{0, 0, 20, 20}, {18, 18, 40, 40}}, 16, true},
        {"stairs", stairs, 1, false},
        {"a grid, past the pieces", grid, 1, true},
    };
    for (const SeparateCase& c : cases) {
        std::vector<PixelRect> pieces;
        shell::separate_rects(c.rects, c.min_overlap, &pieces);
        EXPECT_LE(pieces.size(), static_cast<size_t>(shell::max_pieces) + c.rects.size()) << c.name;
        for (const PixelRect& piece : pieces) EXPECT_FALSE(piece.empty()) << c.name;
        // The cases stay within 0 to 60, so this range also looks at a border around them.
        for (int y = -1; y < 62; ++y) {
            for (int x = -1; x < 62; ++x) {
                const auto in = [x, y](const PixelRect& r) { return contains(r, x, y); };
                const bool wanted = std::any_of(c.rects.begin(), c.rects.end(), in);
                const auto times = std::count_if(pieces.begin(), pieces.end(), in);
                // A pixel outside the rectangles must have no piece even where overlaps may stay;
                // only the pixels inside get the looser check.
                if (!wanted || !c.overlaps_left)
                    ASSERT_EQ(times, wanted ? 1 : 0) << c.name << " at " << x << "," << y << " pieces " << pieces.size();
                else
                    ASSERT_GE(times, 1) << c.name << " at " << x << "," << y << " pieces " << pieces.size();
            }
        }
    }
}

// Scenes whose frames change one thing, drawn by the software backend
// where they changed, with the damage check: each frame must equal a full
// redraw, and where an opaque draw covers part of the change what is under
// it is left out (in the translucent scenes nothing is opaque).
struct Scene {
    const char* name;
    std::function<void(const DrawState&, int frame, shell::Texture)> draw;
    // Must match exactly: a scene that should hide nothing fails if anything is left out.
    bool leaves_out;
};

TEST(OccludedRedraw, EqualsAFullRedraw) {
    const Rgba panel{0.2f, 0.3f, 0.4f, 1};
    // Odd frames are red and even ones green, so each frame differs from the one before it.
    const auto flicker = [](int frame, float alpha = 1) {
        return frame % 2 ? Rgba{1, 0, 0, alpha} : Rgba{0, 1, 0, alpha};
    };
    const Scene scenes[] = {
        {"a change under a panel's corner",
         [&](const DrawState& s, int f, shell::Texture) {
             // Reaches 2 pixels past the panel at the left and the top and lies under its rounded
             // corner, so part of the change stays visible.
             fill_round_rect(s, Rect{8, 8, 100, 100}, 0, flicker(f));
             fill_round_rect(s, Rect{10, 10, 300, 240}, 30, panel);
         },
         true},
        {"a change on an opaque panel",
         [&](const DrawState& s, int f, shell::Texture) {
             // Here the panel lies below the change, so what it hides is the background.
             fill_round_rect(s, Rect{10, 10, 300, 240}, 6, panel);
             fill_round_rect(s, Rect{100, 80, 80, 60}, 4, flicker(f));
         },
         true},
        {"a change under a scissored panel",
         [&](const DrawState& s, int f, shell::Texture) {
             fill_round_rect(s, Rect{40, 30, 240, 120}, 0, flicker(f));
             // The clip ends at x = 200, so the panel hides the change only up to there, and the
             // change from 200 to 280 must still be drawn.
             set_clip(s, Rect{0, 0, 200, 280});
             fill_round_rect(s, Rect{10, 10, 360, 240}, 6, panel);
             set_clip(s, std::nullopt);
         },
         true},
        {"a change under the edge of a panel",
         [&](const DrawState& s, int f, shell::Texture) {
             // The panel ends at x = 290, in the middle of a change that runs from 200 to 380.
             fill_round_rect(s, Rect{200, 50, 180, 80}, 0, flicker(f));
             fill_round_rect(s, Rect{10, 10, 280, 240}, 6, panel);
         },
         true},
        {"a change under a translucent panel",
         [&](const DrawState& s, int f, shell::Texture) {
             // The changing rectangle is translucent as well. An opaque one could hide the
             // background by itself, and the scene expects nothing to be left out.
             fill_round_rect(s, Rect{40, 30, 120, 100}, 0, flicker(f, 0.8f));
             fill_round_rect(s, Rect{10, 10, 300, 240}, 6, Rgba{0.2f, 0.3f, 0.4f, 0.9f});
         },
         false},
        {"a change under an image with a translucent texel",
         [&](const DrawState& s, int f, shell::Texture texture) {
             fill_round_rect(s, Rect{40, 30, 120, 100}, 0, flicker(f, 0.8f));
             image_round_rect(s, Rect{10, 10, 300, 240}, 6, texture);
         },
         false},
    };
    std::string error;
    ASSERT_TRUE(shell::gfx_init(shell::GfxBackend::software, &error)) << error;
    shell::soft::set_damage_check(true);
    DrawState state;
    ASSERT_TRUE(create_shape_material(&state.shape_material, &error)) << error;
    std::vector<uint8_t> texels(8 * 8 * 4, 255);
    for (size_t i = 0; i < texels.size(); ++i)
        if (i % 4 != 3) texels[i] = static_cast<uint8_t>(i * 41);
    // Only the texel in column 4 of row 3 lets the background through, which must be enough to
    // keep the whole image from counting as opaque.
    texels[(3 * 8 + 4) * 4 + 3] = 100;
    const shell::Texture texture = shell::create_texture(8, 8, texels.data());
    for (const Scene& scene : scenes) {
        // Read anew for each scene, so the growth below belongs to that scene alone.
        const shell::soft::DamageCheck before = shell::soft::damage_check();
        for (int frame = 0; frame < 4; ++frame) {
            shell::set_framebuffer_size(400, 280);
            shell::clear_scissor();
            shell::clear_background({30, 30, 28, 255});
            shell::set_camera(1, 400, 280);
            scene.draw(state, frame, texture);
            shell::finish_frame();
        }
        const shell::soft::DamageCheck after = shell::soft::damage_check();
        EXPECT_EQ(after.differing, before.differing) << scene.name;
        // Four frames hold three color changes. The first frame of a scene follows a different
        // picture, so it is not required to be drawn in part.
        EXPECT_GE(after.limited - before.limited, 3u) << scene.name;
        EXPECT_EQ(after.occluded > before.occluded, scene.leaves_out) << scene.name;
    }
    // The texture goes before the backend that holds it is shut down.
    shell::destroy_texture(texture);
    shell::gfx_shutdown();
    shell::soft::set_damage_check(false);
}

}  // namespace
