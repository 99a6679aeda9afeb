/*
 * Records small frames into a FrameList and examines when it reports a frame as the same drawing
 * as the one before. A frame runs from clear() through the target size and the recorded requests
 * to finish_unchanged(), whose answer also makes that frame the base for the next comparison.
 * Further tests cover the merging of draws into shared commands, the repeating of keyed draws
 * without their geometry, and the byte comparison in same_bytes(). Some tests call settle() in
 * place of finish_unchanged() before they read the command list.
 */
#include "shell/frame_list.h"
#include "shell/same_bytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using shell::Camera;
using shell::DrawBinding;
using shell::FrameList;
using shell::Scissor;
using shell::Vertex;

// What one small frame is made of; each test case changes one thing.
struct FrameRecipe {
    shell::Color8 clear_color{30, 30, 28, 255};
    Camera camera{0.5f, -0.5f, -1, 1};
    shell::Color8 color{200, 100, 50, 255};
    float x = 10;
    int texture = 2;
    uint64_t texture_content = 7;
    float radius = 4;
    Scissor scissor{true, 0, 0, 64, 32};
    int target_width = 520;
};

// Gives three commands: the clear, a shape with uniforms, and a textured image with a scissor.
// Both draws use the same quad, but their bindings differ, so they cannot merge.
void record(FrameList& list, const FrameRecipe& recipe) {
    list.clear();
    list.target_width = recipe.target_width;
    list.target_height = 330;
    list.record_clear(recipe.clear_color, recipe.camera);

    // The binding points into this local array, which is gone by the time the caller runs
    // finish_unchanged(). The list therefore must not depend on the pointer after record_draw()
    // returns.
    const float uniforms[3] = {recipe.radius, 20, 30};
    DrawBinding shape;
    shape.material = 1;
    shape.camera = recipe.camera;
    shape.uniforms = uniforms;
    shape.uniform_count = 3;
    const Vertex quad[4] = {{recipe.x, 10, 0, 0, 0, recipe.color},
                            {recipe.x + 20, 10, 0, 1, 0, recipe.color},
                            {recipe.x + 20, 40, 0, 1, 1, recipe.color},
                            {recipe.x, 40, 0, 0, 1, recipe.color}};
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    list.record_draw(shape, quad, 4, indices, 6);

    DrawBinding image;
    image.texture = recipe.texture;
    image.texture_content = recipe.texture_content;
    image.scissor = recipe.scissor;
    image.camera = recipe.camera;
    list.record_draw(image, quad, 4, indices, 6);
}

// Records the frame over the list's last one: whether it is unchanged.
bool unchanged_after(FrameList& list, const FrameRecipe& recipe) {
    record(list, recipe);
    return list.finish_unchanged();
}

// The comparison of uniform values, keys and texts: every length up to and
// past the inline ones, with one changed byte at every place (the overlapping
// tail words are where a slip would hide).
TEST(SameBytes, AnyOneChangedByteAtAnyLengthDiffers) {
    std::vector<unsigned char> a(140), b;
    // 37 is odd, so i * 37 + 1 does not repeat modulo 256 within 140 bytes. A load from a wrong
    // offset then meets a different value and cannot pass by luck.
    for (size_t i = 0; i < a.size(); ++i) a[i] = static_cast<unsigned char>(i * 37 + 1);
    for (size_t size = 0; size <= a.size(); ++size) {
        b = a;
        EXPECT_TRUE(shell::same_bytes(a.data(), b.data(), size)) << size;
        for (size_t at = 0; at < size; ++at) {
            b = a;
            b[at] ^= 0x80;
            EXPECT_FALSE(shell::same_bytes(a.data(), b.data(), size)) << size << " " << at;
        }
        // A change just past the end does not count.
        b = a;
        // At size 140 there is no byte past the end to change, hence the bound.
        if (size < b.size()) b[size] ^= 1;
        EXPECT_TRUE(shell::same_bytes(a.data(), b.data(), size)) << size;
    }
}

TEST(FrameList, EqualFramesAreTheSameDrawing) {
    FrameList list;
    EXPECT_FALSE(unchanged_after(list, {})) << "the first frame";
    EXPECT_TRUE(unchanged_after(list, {}));
    // The third frame shows that a frame found unchanged still serves as the base for the next
    // one.
    EXPECT_TRUE(unchanged_after(list, {}));
}

TEST(FrameList, AnyChangeThatShowsMakesADifferentDrawing) {
    struct Case {
        std::string what;
        std::function<void(FrameRecipe&)> change;
    };
    // The steps are as small as they can usefully be, such as one color level (100 to 101) or a
    // thousandth in x, so a comparison with any tolerance or rounding would fail here.
    const Case cases[] = {
        {"vertex color", [](FrameRecipe& r) { r.color.g = 101; }},
        {"alpha only", [](FrameRecipe& r) { r.color.a = 254; }},
        {"position", [](FrameRecipe& r) { r.x = 10.001f; }},
        {"texture content", [](FrameRecipe& r) { r.texture_content = 8; }},
        {"texture slot", [](FrameRecipe& r) { r.texture = 3; }},
        {"uniform", [](FrameRecipe& r) { r.radius = 4.5f; }},
        {"scissor size", [](FrameRecipe& r) { r.scissor.h = 33; }},
        {"scissor off", [](FrameRecipe& r) { r.scissor = Scissor{}; }},
        {"camera", [](FrameRecipe& r) { r.camera.offset_x = -0.99f; }},
        {"clear color", [](FrameRecipe& r) { r.clear_color.b = 29; }},
        {"framebuffer size", [](FrameRecipe& r) { r.target_width = 521; }},
    };
    const FrameRecipe base;
    for (const Case& c : cases) {
        FrameRecipe changed = base;
        c.change(changed);
        // A new list for each case keeps one change from hiding another. Going back to the base
        // must differ too, because the comparison is with the last frame only, here the changed
        // one, and not with any earlier frame.
        FrameList list;
        unchanged_after(list, base);
        EXPECT_FALSE(unchanged_after(list, changed)) << c.what;
        EXPECT_FALSE(unchanged_after(list, base)) << c.what << ", and back";
        EXPECT_TRUE(unchanged_after(list, base)) << c.what;
    }
}

// A frame with fewer or more requests than the last differs, even when what
// it has matches the start of the last one; the pools then hold exactly it.
TEST(FrameList, AShorterOrLongerFrameIsADifferentDrawing) {
    FrameList list;
    unchanged_after(list, {});
    // Remembered so that the return to the full frame below can be held to the same vertex count,
    // with nothing left over from the short frame.
    const size_t full = list.vertices.size();
    list.clear();
    list.target_width = 520;
    list.target_height = 330;
    // The same size and clear as in record(), so this frame equals the start of the last one and
    // only the missing draws can tell them apart.
    list.record_clear({30, 30, 28, 255}, Camera{0.5f, -0.5f, -1, 1});
    EXPECT_FALSE(list.finish_unchanged());
    EXPECT_EQ(list.commands.size(), 1u);
    EXPECT_TRUE(list.vertices.empty());
    EXPECT_FALSE(unchanged_after(list, {}));
    EXPECT_EQ(list.vertices.size(), full);
    EXPECT_TRUE(unchanged_after(list, {}));
}

// Geometry is compared as bytes across merged draws: a change to any one
// vertex field or index, anywhere in a draw, makes another drawing.
TEST(FrameList, OneChangedVertexFieldOrIndexMakesADifferentDrawing) {
    struct Case {
        std::string what;
        // Edits the geometry of the second draw in place, before it is recorded. Five vertices and
        // nine indices are available.
        std::function<void(Vertex*, uint16_t*)> change;
    };
    // The two swaps keep the set of values and alter only their order, which a sum or another
    // order-blind comparison would miss. Swapping indices 1 and 2 turns the triangle 0, 1, 2 into
    // 0, 2, 1.
    const Case cases[] = {
        {"first x", [](Vertex* v, uint16_t*) { v[0].x = 1.5f; }},
        {"last v", [](Vertex* v, uint16_t*) { v[4].v = 0.25f; }},
        {"middle z", [](Vertex* v, uint16_t*) { v[2].z = 1.0f; }},
        {"last alpha", [](Vertex* v, uint16_t*) { v[4].color.a = 254; }},
        {"two vertices swapped", [](Vertex* v, uint16_t*) { std::swap(v[1], v[3]); }},
        {"last index", [](Vertex*, uint16_t* i) { i[8] = 3; }},
        {"two indices swapped", [](Vertex*, uint16_t* i) { std::swap(i[1], i[2]); }},
    };
    auto record_changed = [](FrameList& list, const std::function<void(Vertex*, uint16_t*)>& change) {
        list.clear();
        Vertex vertices[5] = {{0, 0, 0, 0, 0, {1, 2, 3, 4}}, {1, 0, 0, 1, 0, {5, 6, 7, 8}},
                              {1, 1, 0, 1, 1, {9, 10, 11, 12}}, {0, 1, 0, 0, 1, {13, 14, 15, 16}},
                              {2, 2, 0, 0, 0, {17, 18, 19, 20}}};
        uint16_t indices[9] = {0, 1, 2, 0, 2, 3, 2, 3, 4};
        const float uniforms[1] = {1};
        DrawBinding state;
        state.uniforms = uniforms;
        state.uniform_count = 1;
        list.record_draw(state, vertices, 5, indices, 9);
        // An empty function records the base frame. The change falls between the two draws, so the
        // first stays equal and the difference lies deep inside the merged command.
        if (change) change(vertices, indices);
        list.record_draw(state, vertices, 5, indices, 9);  // merged
        const bool unchanged = list.finish_unchanged();
        // Guards the premise of the test: with equal state both draws must share one command,
        // otherwise the comparison would not run across a merge.
        EXPECT_EQ(list.commands.size(), 1u);
        return unchanged;
    };
    for (const Case& c : cases) {
        FrameList list;
        record_changed(list, nullptr);
        EXPECT_TRUE(record_changed(list, nullptr)) << c.what;
        EXPECT_FALSE(record_changed(list, c.change)) << c.what;
    }
}

TEST(FrameList, DrawsThatDifferOnlyInGeometryShareACommand) {
    FrameList list;
    record(list, {});
    list.settle();
    ASSERT_EQ(list.commands.size(), 3u);  // clear, shape, image
    const float uniforms[3] = {4, 20, 30};
    DrawBinding shape;
    shape.material = 1;
    shape.uniforms = uniforms;
    shape.uniform_count = 3;
    const Vertex triangle[3] = {{0, 0, 0, 0, 0, {}}, {1, 0, 0, 0, 0, {}}, {0, 1, 0, 0, 0, {}}};
    const uint16_t indices[3] = {0, 1, 2};
    ASSERT_TRUE(list.record_draw(shape, triangle, 3, indices, 3));
    ASSERT_TRUE(list.record_draw(shape, triangle, 3, indices, 3));
    list.settle();
    ASSERT_EQ(list.commands.size(), 4u);
    // Two triangles of 3 vertices each. The second one's indices 0, 1, 2 are raised by the 3
    // vertices already in the command, so the last index becomes 2 + 3 = 5.
    EXPECT_EQ(list.commands[3].vertex_count, 6u);
    // The second triangle's indices point at its own vertices.
    EXPECT_EQ(list.indices.back(), 5);

    // Once submitted, a command is never extended.
    list.submitted = static_cast<uint32_t>(list.commands.size());
    ASSERT_TRUE(list.record_draw(shape, triangle, 3, indices, 3));
    list.settle();
    EXPECT_EQ(list.commands.size(), 5u);
    // Indices count from the first vertex of their own command, so a new command starts again at 0
    // and the last index is 2, not 8.
    EXPECT_EQ(list.indices.back(), 2);

    // A draw without vertices or without indices is refused and must leave no command behind.
    EXPECT_FALSE(list.record_draw(shape, triangle, 0, indices, 3));
    EXPECT_FALSE(list.record_draw(shape, triangle, 3, indices, 0));
    list.settle();
    EXPECT_EQ(list.commands.size(), 5u);
}

// A keyed draw: its key stands for its geometry.
struct KeyedDraw {
    uint32_t key;
    // Two draws with equal keys but different x would break the contract: repeat_draw() never sees
    // the vertices and could not notice the change.
    float x;  // of its quad, which the key must decide
    int texture = 2;
};

// Records the draws, each repeated where the list allows it when `repeat`,
// and returns whether the frame came out unchanged and how many repeated.
std::pair<bool, int> record_keyed(FrameList& list, const std::vector<KeyedDraw>& draws, bool repeat) {
    list.clear();
    list.target_width = 520;
    list.target_height = 330;
    int repeated = 0;
    for (const KeyedDraw& d : draws) {
        DrawBinding binding;
        binding.texture = d.texture;
        const uint32_t key[2] = {d.key, 77};
        // Passes the key with its word count and the vertex and index counts of the quad. On false
        // nothing has been recorded for this draw, so it must go through record_draw() with the
        // same key, which lets the next frame repeat it.
        if (repeat && list.repeat_draw(binding, key, 2, 4, 6)) {
            ++repeated;
            continue;
        }
        const Vertex quad[4] = {{d.x, 0, 0, 0, 0, {}}, {d.x + 5, 0, 0, 1, 0, {}},
                                {d.x + 5, 5, 0, 1, 1, {}}, {d.x, 5, 0, 0, 1, {}}};
        const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        EXPECT_TRUE(list.record_draw(binding, quad, 4, indices, 6, key, 2));
    }
    return {list.finish_unchanged(), repeated};
}

void expect_same_lists(const FrameList& a, const FrameList& b) {
    EXPECT_EQ(a.commands, b.commands);
    EXPECT_EQ(a.uniforms, b.uniforms);
    EXPECT_EQ(a.indices, b.indices);
    EXPECT_EQ(a.requests, b.requests);
    EXPECT_EQ(a.keys, b.keys);
    // The sizes must agree before the loop, which indexes both lists by the length of the first.
    // Comparing x is enough here, since the keyed quads differ in nothing else.
    ASSERT_EQ(a.vertices.size(), b.vertices.size());
    for (size_t i = 0; i < a.vertices.size(); ++i) EXPECT_EQ(a.vertices[i].x, b.vertices[i].x) << i;
}

TEST(FrameList, AKeyedDrawRepeatsOnlyWhereTheLastFrameDrewItTheSameWay) {
    struct Frame {
        const char* what;
        std::vector<KeyedDraw> draws;
        int repeated;
        bool unchanged;
    };
    // The order of the rows matters, as each frame is compared with the row above. With the first
    // draw gone, keys 5 and 3 were both drawn last time but one place later, so neither repeats.
    // In the last row they are back at their old places and both repeat, while key 4 is new.
    const std::vector<Frame> frames = {
        {"the first frame", {{1, 10}, {2, 20}, {3, 30}}, 0, false},
        {"the same frame", {{1, 10}, {2, 20}, {3, 30}}, 3, true},
        // The first draw's command changes; the others then no longer merge
        // into it, so their indices are raised by less than last time.
        {"another texture first", {{1, 10, 3}, {2, 20}, {3, 30}}, 1, false},
        {"back to the same texture", {{1, 10}, {2, 20}, {3, 30}}, 1, false},
        {"a changed key", {{1, 10}, {5, 50}, {3, 30}}, 1, false},
        {"the first draw gone", {{5, 50}, {3, 30}}, 0, false},
        {"one added at the end", {{5, 50}, {3, 30}, {4, 40}}, 2, false},
    };
    FrameList list;
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.what);
        const auto [unchanged, repeated] = record_keyed(list, f.draws, true);
        EXPECT_EQ(unchanged, f.unchanged);
        EXPECT_EQ(repeated, f.repeated);
        // Recording the same draws in full into an empty list gives the reference: a repeat may
        // save work, but the resulting lists must be identical.
        FrameList fresh;
        record_keyed(fresh, f.draws, false);
        expect_same_lists(list, fresh);
    }
}

TEST(FrameList, PendingUseOfATextureLooksOnlyAtUnsubmittedDraws) {
    FrameList list;
    record(list, {});
    EXPECT_TRUE(list.pending_use_of(2));
    EXPECT_FALSE(list.pending_use_of(3));
    list.settle();  // as a submission does
    // submitted counts commands from the start of the list, so this marks all of them as handed
    // over, and texture 2 has no pending use left.
    list.submitted = static_cast<uint32_t>(list.commands.size());
    EXPECT_FALSE(list.pending_use_of(2));
}

TEST(FrameList, RecordingTheSameFrameAgainDoesNotAllocate) {
    FrameList list;
    unchanged_after(list, {});
    // Taken after one frame has grown the pools. Equal addresses afterwards mean that no pool
    // moved. Three more frames is an odd number, so a swap between two buffers would show as well.
    const void* pools[4] = {list.commands.data(), list.uniforms.data(), list.vertices.data(),
                            list.indices.data()};
    for (int frame = 0; frame < 3; ++frame) unchanged_after(list, {});
    EXPECT_EQ(pools[0], list.commands.data());
    EXPECT_EQ(pools[1], list.uniforms.data());
    EXPECT_EQ(pools[2], list.vertices.data());
    EXPECT_EQ(pools[3], list.indices.data());
}

}  // namespace
