// A rectangle drawn at the same place of an unchanged frame keeps the last
// frame's vertices: frames that move, resize, recolor, retexture, drop or
// add rectangles, or change a texture's bytes, must still draw exactly what
// a fresh recording draws.
#include <gtest/gtest.h>

#include <vector>

#include "render_window.h"

namespace {

struct Quad {
    float x, y, w, h;
    shell::Color8 color;
    int texture = -1;  // index into the fixture's textures, -1: a plain rect
};

class QuadRepeatTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        textures_.push_back(solid_texture(2, 2, {255, 0, 0, 255}));
        textures_.push_back(solid_texture(4, 1, {0, 0, 255, 255}));
    }
    void TearDown() override {
        for (shell::Texture t : textures_) shell::destroy_texture(t);
    }

    static shell::Texture solid_texture(int w, int h, shell::Color8 c) {
        const std::vector<uint8_t> rgba = texels(w, h, c);
        return shell::create_texture(w, h, rgba.data());
    }
    static std::vector<uint8_t> texels(int w, int h, shell::Color8 c) {
        std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4);
        for (size_t i = 0; i < rgba.size(); i += 4) {
            rgba[i] = c.r;
            rgba[i + 1] = c.g;
            rgba[i + 2] = c.b;
            rgba[i + 3] = c.a;
        }
        return rgba;
    }

    Pixels frame(const std::vector<Quad>& quads) {
        begin_frame(1.0f);
        for (const Quad& q : quads) {
            if (q.texture < 0)
                shell::draw_rect(q.x, q.y, q.w, q.h, q.color);
            else
                shell::draw_texture_rect(textures_[size_t(q.texture)], q.x, q.y, q.w, q.h, q.color);
        }
        return finish_frame();
    }

    std::vector<shell::Texture> textures_;
};

TEST_F(QuadRepeatTest, FramesThatChangeTheirRectanglesDrawAsFreshRecordings) {
    const shell::Color8 white{255, 255, 255, 255}, green{0, 200, 0, 255};
    const Quad a{10, 10, 40, 30, white}, b{60, 10, 30, 30, green}, t{10, 60, 50, 20, white, 0};
    struct Step {
        const char* what;
        std::vector<Quad> quads;
        bool new_texels = false;  // texture 0 turns yellow before the frame
    };
    const std::vector<Step> steps = {
        {"same", {a, b, t}},
        {"moved", {{12, 10, 40, 30, white}, b, t}},
        {"resized", {{12, 10, 44, 30, white}, b, t}},
        {"recolored", {{12, 10, 44, 30, green}, b, t}},
        {"other texture", {{12, 10, 44, 30, green}, b, {10, 60, 50, 20, white, 1}}},
        {"texture back", {{12, 10, 44, 30, green}, b, t}},
        {"texels changed", {{12, 10, 44, 30, green}, b, t}, true},
        {"dropped", {b, t}},
        {"added", {a, {100, 100, 8, 8, white}, b, t}},
        {"ends early", {a}},
        {"grows back", {a, b, t}},
    };
    frame(steps[0].quads);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.new_texels) {
            const std::vector<uint8_t> yellow = texels(2, 2, {255, 255, 0, 255});
            shell::update_texture(textures_[0], yellow.data());
        }
        const Pixels repeated = frame(step.quads);
        frame({});  // the next frame has nothing to repeat
        const Pixels fresh = frame(step.quads);
        EXPECT_TRUE(repeated.rgba == fresh.rgba);
        // The scripted frame follows the fresh one, which it repeats.
    }
}

}  // namespace
