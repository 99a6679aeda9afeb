// The software rasteriser behind the drawing layer: draws recorded commands
// into an RGBA8 framebuffer in memory the way the GL pipeline does (pixel
// centres, top-left fill rule, linear attributes, bilinear clamped textures,
// source-alpha blending, 8-bit rounding, no alpha channel). Internal to the
// shell.
#pragma once

#include <cstdint>

#include "shell/frame_list.h"
#include "shell/gfx.h"

namespace shell::soft {

// Rows top to bottom, 4 bytes per pixel, no padding; alpha is kept at 255.
struct Target {
    uint8_t* rgba = nullptr;
    int width = 0, height = 0;
};

// One draw: indexed triangles in design units under the camera.
struct Draw {
    const Vertex* vertices = nullptr;
    uint32_t vertex_count = 0;
    const uint16_t* indices = nullptr;
    uint32_t index_count = 0;
    Camera camera;
    Scissor scissor;  // origin top-left, physical pixels
    // nullptr: the default material, texture times color.
    FragmentProgram program = nullptr;
    const float* uniforms = nullptr;
    TextureSampler texture;
    bool white_texture = false;  // the texture is the layer's 1x1 white one
    bool alpha_blend = true;
};

// The whole target, whatever the scissor.
void clear(const Target& target, Color8 color);
void draw(const Target& target, const Draw& draw);

// The framebuffer the drawing layer renders into while the software backend
// is active (rows top to bottom), for the window shell to present; null
// before the first frame is drawn.
const uint8_t* framebuffer_pixels(int* width, int* height);

}  // namespace shell::soft
