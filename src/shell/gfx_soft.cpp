// The software backend of the drawing layer: submits frame lists to the
// rasteriser (raster.cpp), into a framebuffer in memory that the window
// shell presents.
#include "shell/gfx_soft.h"

#include <cstring>

#include "shell/gfx_backend.h"
#include "shell/raster.h"
#include "shell/shape_shader.h"

namespace shell {
namespace {

struct SoftMaterial {
    FragmentProgram program = nullptr;  // null: the default material
    bool alpha_blend = true;
};

struct SoftTexture {
    std::vector<uint8_t> pixels;  // rows top to bottom
    int width = 0, height = 0;
};

struct SoftState {
    std::vector<SoftMaterial> materials;
    std::vector<SoftTexture> textures;  // by slot
    // The framebuffer, rows top to bottom.
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
};

SoftState soft_state;

bool soft_init(std::string*) {
    soft_state = SoftState{};
    soft_state.materials.push_back(SoftMaterial{});
    soft::set_row_program(shape_fragment, soft::shape_row);
    return true;
}

void soft_shutdown() { soft_state = SoftState{}; }

bool soft_create_material(int slot, const char*, FragmentProgram program,
                          const std::vector<UniformDesc>&, bool alpha_blend, std::string* error) {
    if (!program) {
        *error = "fragment shader: the software renderer needs the material's C++ fragment "
                 "program";
        return false;
    }
    if (soft_state.materials.size() <= static_cast<size_t>(slot))
        soft_state.materials.resize(static_cast<size_t>(slot) + 1);
    soft_state.materials[slot] = {program, alpha_blend};
    return true;
}

void soft_create_texture(int slot, int width, int height, const uint8_t* rgba) {
    if (soft_state.textures.size() <= static_cast<size_t>(slot))
        soft_state.textures.resize(static_cast<size_t>(slot) + 1);
    SoftTexture& texture = soft_state.textures[slot];
    texture.pixels.assign(rgba, rgba + static_cast<size_t>(width) * height * 4);
    texture.width = width;
    texture.height = height;
}

void soft_update_texture(int slot, int, int, const uint8_t* rgba) {
    std::vector<uint8_t>& pixels = soft_state.textures[slot].pixels;
    std::memcpy(pixels.data(), rgba, pixels.size());
}

bool soft_take_texture(int slot, std::vector<uint8_t>& rgba) {
    std::vector<uint8_t>& pixels = soft_state.textures[slot].pixels;
    if (rgba.size() != pixels.size()) return false;
    pixels.swap(rgba);
    return true;
}

void soft_destroy_texture(int slot) { soft_state.textures[slot] = SoftTexture{}; }

// The framebuffer follows the size the shell sets; new pixels start black.
void prepare_target(int width, int height) {
    if (soft_state.width == width && soft_state.height == height) return;
    soft_state.width = width;
    soft_state.height = height;
    soft_state.pixels.assign(static_cast<size_t>(width) * height * 4, 0);
    soft::clear({soft_state.pixels.data(), width, height}, {0, 0, 0, 255});
}

int soft_submit(const FrameList& frame) {
    prepare_target(frame.target_width, frame.target_height);
    const soft::Target target{soft_state.pixels.data(), soft_state.width, soft_state.height};
    int draw_calls = 0;
    for (size_t i = frame.submitted; i < frame.commands.size(); ++i) {
        const Command& command = frame.commands[i];
        if (command.kind == CommandKind::clear) {
            soft::clear(target, command.clear_color);
            continue;
        }
        const SoftMaterial& material = soft_state.materials[command.material];
        const SoftTexture& texture = soft_state.textures[command.texture];
        soft::Draw draw;
        draw.vertices = frame.vertices.data() + command.vertex_offset;
        draw.vertex_count = command.vertex_count;
        draw.indices = frame.indices.data() + command.index_offset;
        draw.index_count = command.index_count;
        draw.camera = command.camera;
        draw.scissor = command.scissor;
        draw.program = material.program;
        draw.uniforms = frame.uniforms.data() + command.uniform_offset;
        draw.texture = {texture.pixels.data(), texture.width, texture.height};
        draw.white_texture = command.texture == 0;
        draw.alpha_blend = material.alpha_blend;
        soft::draw(target, draw);
        ++draw_calls;
    }
    return draw_calls;
}

bool soft_read_framebuffer(std::vector<uint8_t>* rgba, int width, int height) {
    // A frame that drew nothing since the framebuffer was resized still
    // reads at the framebuffer's size.
    prepare_target(width, height);
    const size_t row = static_cast<size_t>(width) * 4;
    rgba->resize(row * height);
    for (int y = 0; y < height; ++y)
        std::memcpy(rgba->data() + row * (height - 1 - y), soft_state.pixels.data() + row * y, row);
    return true;
}

}  // namespace

const RenderBackend& soft_backend() {
    static const RenderBackend backend{
        soft_init,           soft_shutdown, soft_create_material,  soft_create_texture,
        soft_update_texture, soft_take_texture, soft_destroy_texture, soft_submit,
        soft_read_framebuffer};
    return backend;
}

namespace soft {

const uint8_t* framebuffer_pixels(int* width, int* height) {
    if (soft_state.pixels.empty()) return nullptr;
    if (width) *width = soft_state.width;
    if (height) *height = soft_state.height;
    return soft_state.pixels.data();
}

}  // namespace soft
}  // namespace shell
