#include <algorithm>
#include <cstdint>
#include <vector>

#include "render_window.h"

namespace {

const Rgba white{1, 1, 1, 1};

TEST_F(RenderTest, ShapesWithEqualUniformsShareOneDrawCall) {
    DrawState state = begin_frame(1);
    fill_round_rect(state, {10, 10, 40, 40}, 6, white);
    fill_round_rect(state, {100, 10, 40, 40}, 6, white);
    fill_round_rect(state, {200, 10, 40, 40}, 6, white);
    finish_frame();
    const shell::GfxStats stats = shell::gfx_stats();
    EXPECT_EQ(stats.commands, 4);  // the clear and three shapes
    EXPECT_EQ(stats.draw_calls, 1);
}

// A square and a circle of the same size differ only in u_radius: they must
// not share a batch, and each must be drawn with its own value.
TEST_F(RenderTest, ShapesWithDifferentUniformsKeepTheirOwnValues) {
    DrawState state = begin_frame(1);
    fill_round_rect(state, {10, 10, 40, 40}, 0, white);
    fill_round_rect(state, {100, 10, 40, 40}, 20, white);
    fill_round_rect(state, {200, 10, 40, 40}, 0, white);
    const Pixels pixels = finish_frame();
    EXPECT_EQ(shell::gfx_stats().draw_calls, 3);
    EXPECT_GE(pixels.value(11, 11), 250) << "square corner";
    EXPECT_LE(pixels.value(101, 11), 5) << "circle corner";
    EXPECT_GE(pixels.value(120, 30), 250) << "circle centre";
    EXPECT_GE(pixels.value(201, 11), 250) << "second square corner";
}

TEST_F(RenderTest, TextureRegionSamplesTheChosenTexels) {
    // 2 x 2 texels: red, green / blue, white; nearest texel centre per quadrant.
    const uint8_t rgba[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    const shell::Texture texture = shell::create_texture(2, 2, rgba);
    ASSERT_GE(texture.id, 0);
    begin_frame(1);
    // Texel (1, 0), sampled at its centre only: stretch a zero-size region.
    const shell::TextureRegion green{10, 10, 20, 20, 1.5f, 0.5f, 0, 0};
    shell::draw_texture_regions(texture, &green, 1, {255, 255, 255, 255});
    // Texel (0, 1), tinted half.
    const shell::TextureRegion blue{40, 10, 20, 20, 0.5f, 1.5f, 0, 0};
    shell::draw_texture_regions(texture, &blue, 1, {128, 128, 128, 255});
    const Pixels pixels = finish_frame();
    shell::destroy_texture(texture);
    EXPECT_EQ(pixels.at(20, 20), (shell::Color8{0, 255, 0, 255}));
    const shell::Color8 tinted = pixels.at(50, 20);
    EXPECT_EQ(tinted.r, 0);
    EXPECT_NEAR(tinted.b, 128, 1);
}

// A frame equal to the last one is not drawn again, also when the pixels
// were read back between the two.
TEST_F(RenderTest, AnEqualFrameAfterAReadBackIsNotDrawnAgain) {
    auto draw = [&](float x) {
        DrawState state = begin_frame(1);
        fill_round_rect(state, {x, 10, 40, 40}, 6, white);
        shell::end_frame();
    };
    for (int i = 0; i < 3; ++i) draw(10);  // past any exposure of a new window
    const uint64_t unchanged = shell::gfx_stats().frames_unchanged;
    draw(10);
    EXPECT_EQ(shell::gfx_stats().frames_unchanged, unchanged + 1);
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    ASSERT_TRUE(shell::read_framebuffer(&rgba, &width, &height));
    draw(10);
    EXPECT_EQ(shell::gfx_stats().frames_unchanged, unchanged + 2);
    draw(11);
    EXPECT_EQ(shell::gfx_stats().frames_unchanged, unchanged + 2) << "a moved shape is drawn";
}

// Text draws a line's glyphs as one batch of regions: the same pixels and
// the same single draw call as the regions drawn one by one.
TEST_F(RenderTest, TextureRegionsDrawLikeOneRegionAfterAnother) {
    std::vector<uint8_t> rgba(8 * 8 * 4);
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<uint8_t>(i * 37 + 11);
    const shell::Texture texture = shell::create_texture(8, 8, rgba.data());
    const shell::TextureRegion regions[3] = {{10, 10, 30, 20, 0, 0, 4, 3},
                                             {50.5f, 12, 17, 25, 3, 1, 5, 7},
                                             {80, 40.25f, 9, 9, 7, 7, 1, 1}};
    const shell::Color8 tint{200, 180, 255, 230};
    begin_frame(1);
    for (const shell::TextureRegion& r : regions)
        shell::draw_texture_regions(texture, &r, 1, tint);
    const Pixels one_by_one = finish_frame();
    EXPECT_EQ(shell::gfx_stats().draw_calls, 1);
    begin_frame(1);
    shell::draw_texture_regions(texture, regions, 3, tint);
    const Pixels batch = finish_frame();
    EXPECT_EQ(shell::gfx_stats().draw_calls, 1);
    shell::destroy_texture(texture);
    ASSERT_EQ(batch.rgba.size(), one_by_one.rgba.size());
    EXPECT_TRUE(batch.rgba == one_by_one.rgba);
    EXPECT_NE(batch.at(20, 15), (shell::Color8{0, 0, 0, 255})) << "the regions were drawn";
}

TEST_F(RenderTest, UntexturedDrawsUseWhite) {
    begin_frame(1);
    shell::draw_rect(10, 10, 10, 10, {200, 100, 50, 255});
    shell::draw_texture_rect(shell::Texture{}, 30, 10, 10, 10, {10, 20, 30, 255});
    const shell::Vertex triangle[3] = {
        {50, 10, 0, 0, 0, {0, 0, 255, 255}},
        {70, 10, 0, 0, 0, {0, 0, 255, 255}},
        {50, 30, 0, 0, 0, {0, 0, 255, 255}},
    };
    const uint16_t indices[3] = {0, 1, 2};
    shell::draw_triangles(triangle, 3, indices, 3);
    const Pixels pixels = finish_frame();
    EXPECT_EQ(pixels.at(15, 15), (shell::Color8{200, 100, 50, 255}));
    EXPECT_EQ(pixels.at(35, 15), (shell::Color8{10, 20, 30, 255}));
    EXPECT_EQ(pixels.at(52, 12), (shell::Color8{0, 0, 255, 255}));
    EXPECT_EQ(pixels.at(68, 28), (shell::Color8{0, 0, 0, 255}));
}

// Drawing is recorded and submitted later: a texture replaced mid-frame must
// still show its old content in the draws recorded before the change.
TEST_F(RenderTest, TextureUpdateAffectsOnlyLaterDraws) {
    const uint8_t red[4] = {255, 0, 0, 255};
    // Copied from a pointer, or taken over from a buffer of the right size;
    // a buffer too small changes nothing.
    for (const int way : {0, 1, 2}) {
        const shell::Texture texture = shell::create_texture(1, 1, red);
        begin_frame(1);
        shell::draw_texture_rect(texture, 10, 10, 10, 10, {255, 255, 255, 255});
        std::vector<uint8_t> green = {0, 255, 0, 255};
        if (way == 0) shell::update_texture(texture, green.data());
        if (way == 1) shell::replace_texture(texture, green);
        if (way == 2) {
            green.pop_back();
            shell::replace_texture(texture, green);
        }
        shell::draw_texture_rect(texture, 30, 10, 10, 10, {255, 255, 255, 255});
        const Pixels pixels = finish_frame();
        shell::destroy_texture(texture);
        EXPECT_EQ(pixels.at(15, 15), (shell::Color8{255, 0, 0, 255})) << way;
        const shell::Color8 later = way == 2 ? shell::Color8{255, 0, 0, 255} : shell::Color8{0, 255, 0, 255};
        EXPECT_EQ(pixels.at(35, 15), later) << way;
        if (way == 1) {
            EXPECT_EQ(green.size(), 4u) << "the buffer keeps its size for the next refill";
        }
    }
}

// A texture 1 x 4 whose top two rows only the first region samples: rows
// added below show in later draws, even within the frame, and leave a frame
// of the first region's draw unchanged (not presented again).
TEST_F(RenderTest, RowsAddedToATextureShowOnlyWhereTheyAreSampled) {
    const uint8_t start[16] = {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    const shell::Texture texture = shell::create_texture(1, 4, start);
    const auto draw_top = [&] {
        const shell::TextureRegion top{10, 10, 10, 10, 0, 0, 1, 1};
        shell::draw_texture_regions(texture, &top, 1, {255, 255, 255, 255});
    };
    const auto draw_bottom = [&] {
        const shell::TextureRegion bottom{30, 10, 10, 10, 0, 2.5f, 1, 1};
        shell::draw_texture_regions(texture, &bottom, 1, {255, 255, 255, 255});
    };
    const auto presented = [&](auto&& draw) {
        begin_frame(1);
        draw();
        const uint64_t before = shell::presented_frames();
        shell::end_frame();
        return shell::presented_frames() == before + 1;
    };
    // The window may still get its first expose events.
    bool settled = false;
    for (int frame = 0; frame < 200 && !settled; ++frame) settled = !presented(draw_top);
    ASSERT_TRUE(settled) << "an unchanged frame was presented 200 times";

    const uint8_t green[8] = {0, 255, 0, 255, 0, 255, 0, 255};
    shell::add_to_texture(texture, 2, 2, green);
    EXPECT_FALSE(presented(draw_top));

    const uint8_t yellow[8] = {255, 255, 0, 255, 255, 255, 0, 255};
    begin_frame(1);
    draw_top();
    shell::add_to_texture(texture, 2, 2, yellow);
    draw_bottom();
    const Pixels pixels = finish_frame();
    shell::destroy_texture(texture);
    EXPECT_EQ(pixels.at(15, 15), (shell::Color8{255, 0, 0, 255}));
    EXPECT_EQ(pixels.at(35, 15), (shell::Color8{255, 255, 0, 255}));
}

TEST_F(RenderTest, ClearAndDrawKeepTheirRecordedOrder) {
    begin_frame(1);
    shell::draw_rect(10, 10, 10, 10, {255, 255, 255, 255});
    shell::set_scissor(0, 0, 5, 5);
    shell::clear_background({0, 255, 0, 255});  // the whole framebuffer, whatever the scissor
    shell::clear_scissor();
    shell::draw_rect(30, 10, 10, 10, {255, 0, 0, 255});
    const Pixels pixels = finish_frame();
    EXPECT_EQ(pixels.at(15, 15), (shell::Color8{0, 255, 0, 255}));
    EXPECT_EQ(pixels.at(35, 15), (shell::Color8{255, 0, 0, 255}));
    EXPECT_EQ(pixels.at(300, 300), (shell::Color8{0, 255, 0, 255}));
}

TEST_F(RenderTest, CameraMapsDesignUnitsFromTheTopLeft) {
    constexpr float ui_scale = 2;
    begin_frame(ui_scale);
    shell::draw_rect(10, 5, 20, 10, {255, 255, 255, 255});
    const Pixels pixels = finish_frame();
    EXPECT_EQ(pixels.value(20, 10), 255);
    EXPECT_EQ(pixels.value(59, 29), 255);
    EXPECT_EQ(pixels.value(19, 10), 0);
    EXPECT_EQ(pixels.value(60, 29), 0);
    EXPECT_EQ(pixels.value(20, 9), 0);
    EXPECT_EQ(pixels.value(20, 30), 0);
}

// Red follows u, blue follows v, green is the second uniform: shows that
// both backends interpolate uv alike and pass uniforms in declared order.
const char* const gradient_fragment_source =
    "#version 100\n"
    "precision mediump float;\n"
    "varying mediump vec2 uv;\n"
    "varying lowp vec4 color;\n"
    "uniform sampler2D Texture;\n"
    "uniform float u_unused;\n"
    "uniform float u_green;\n"
    "void main() {\n"
    "    gl_FragColor = vec4(uv.x, u_green, uv.y, 1.0) * texture2D(Texture, uv) * color;\n"
    "}";

shell::FragmentColor gradient_fragment(const shell::FragmentInput& in) {
    const shell::FragmentColor t = in.texture->sample(in.u, in.v);
    return {in.u * t.r * in.color.r, in.uniforms[1] * t.g * in.color.g,
            in.v * t.b * in.color.b, t.a * in.color.a};
}

// A pixel whose centre lies exactly on a rectangle's edge is drawn for the
// left and the bottom edge, not for the right and the top one.
TEST_F(RenderTest, EdgesThroughPixelCentresCoverOneSide) {
    begin_frame(1);
    shell::draw_rect(10.5f, 10.5f, 10, 10, {255, 255, 255, 255});
    const Pixels pixels = finish_frame();
    int min_x = 999, max_x = -1, min_y = 999, max_y = -1;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            if (pixels.value(x, y) < 128) continue;
            min_x = std::min(min_x, x), max_x = std::max(max_x, x);
            min_y = std::min(min_y, y), max_y = std::max(max_y, y);
        }
    }
    EXPECT_EQ(min_x, 10);
    EXPECT_EQ(max_x, 19);
    EXPECT_EQ(min_y, 11);
    EXPECT_EQ(max_y, 20);
}

TEST_F(RenderTest, MaterialErrorsAreReported) {
    shell::Material material;
    std::string error;
    EXPECT_FALSE(shell::create_material("#version 100\nvoid main() { undefined_call(); }",
                                        nullptr, {}, shell::PipelineDesc{}, &material, &error));
    EXPECT_NE(error.find("fragment"), std::string::npos) << error;
}

// GL runs the GLSL, the software renderer the C++ twin; they must agree.
TEST_F(RenderTest, MaterialDrawsWithItsFragmentProgram) {
    shell::Material material;
    std::string error;
    ASSERT_TRUE(shell::create_material(gradient_fragment_source,
                                       gradient_fragment, {{"u_unused", 1}, {"u_green", 1}},
                                       shell::PipelineDesc{}, &material, &error))
        << error;
    // Values in declaration order.
    for (const int green : {128, 64}) {
        begin_frame(1);
        const float block[2] = {0.9f, green / 256.0f};
        shell::set_uniforms(material, block, 2);
        shell::use_material(material);
        shell::draw_rect(0, 0, 256, 256, {255, 255, 255, 255});
        shell::use_default_material();
        const Pixels pixels = finish_frame();
        for (const int x : {0, 37, 128, 255}) {
            for (const int y : {0, 99, 200, 255}) {
                const shell::Color8 got = pixels.at(x, y);
                EXPECT_NEAR(got.r, x, 1) << x << "," << y;
                EXPECT_NEAR(got.g, green, 1) << x << "," << y;
                EXPECT_NEAR(got.b, y, 1) << x << "," << y;
            }
        }
    }
}

TEST_F(RenderTest, SoftwareMaterialNeedsAFragmentProgram) {
    if (shell::gfx_backend() != shell::GfxBackend::software) GTEST_SKIP() << "GL compiles GLSL";
    shell::Material material;
    std::string error;
    EXPECT_FALSE(shell::create_material(gradient_fragment_source, nullptr,
                                        {{"u_green", 1}}, shell::PipelineDesc{}, &material, &error));
    EXPECT_NE(error.find("C++ fragment program"), std::string::npos) << error;
}

}  // namespace
