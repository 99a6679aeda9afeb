// What the drawing layer (gfx.cpp) asks of a renderer backend. gfx.cpp numbers
// the material and texture slots, records the frame list and decides whether
// a frame is drawn at all; a backend keeps its own side of each slot (a GL
// program, texture pixels) and draws the recorded commands.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shell/frame_list.h"
#include "shell/gfx.h"

namespace shell {

// What one submission of a frame list is.
struct Submission {
    // The frame ends with it; earlier parts may have been submitted before.
    bool frame_end = false;
    // The window has to show the whole frame, not only what changed
    // (exposed, resized, or part of the frame was drawn before its end).
    bool present_all = false;
};

struct RenderBackend {
    // Sets the backend up, with the default material (texture times color)
    // in material slot 0.
    bool (*init)(std::string* error);
    void (*shutdown)();
    // A material in `slot` (>= 1): GL compiles the fragment source, the
    // software renderer keeps the fragment program.
    bool (*create_material)(int slot, const char* fragment_source, FragmentProgram program,
                            const std::vector<UniformDesc>& uniforms, bool alpha_blend,
                            std::string* error);
    // RGBA8 rows top to bottom, never null.
    void (*create_texture)(int slot, int width, int height, const uint8_t* rgba);
    void (*update_texture)(int slot, int width, int height, const uint8_t* rgba);
    // Rows [y, y + rows) of a texture `width` texels wide.
    void (*update_rows)(int slot, int width, int y, int rows, const uint8_t* rgba);
    // Takes the bytes over where it can: `rgba` then holds the previous
    // content. False: nothing was done.
    bool (*take_texture)(int slot, std::vector<uint8_t>& rgba);
    void (*destroy_texture)(int slot);
    // Draws frame.commands from frame.submitted on into a framebuffer of
    // frame.target_width x frame.target_height; returns the draw calls made.
    int (*submit)(const FrameList& frame, const Submission& submission);
    // The framebuffer as RGBA8, rows bottom to top.
    bool (*read_framebuffer)(std::vector<uint8_t>* rgba, int width, int height);
};

const RenderBackend& gl_backend();
const RenderBackend& soft_backend();

}  // namespace shell
