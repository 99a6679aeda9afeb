// The 2-D drawing layer over OpenGL (ES 2.0, or desktop GL 2.1 as fallback),
// or over its own software rasteriser where the display has no hardware
// rendering (the window shell chooses when it opens the window). gfx.cpp
// records; gfx_gl.cpp and gfx_soft.cpp draw what it recorded.
//
// Drawing calls do not touch GL: they append to the frame's command list,
// which end_frame() (or read_framebuffer()) submits in order. Consecutive
// draws that share material, uniform values, texture and scissor are batched.
// A frame whose list equals the last presented one is not submitted at all:
// the screen already shows it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace shell {

struct Color8 {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Color8&) const = default;
};

// Float color 0..1 to bytes, rounded to nearest and clamped.
Color8 to_color8(float r, float g, float b, float a);

struct Texture {
    int id = -1;  // -1: the layer's white 1x1 texture
    int width = 0;
    int height = 0;
};

struct Material {
    int id = -1;  // -1: the default material
};

struct Vertex {
    float x = 0, y = 0, z = 0;
    float u = 0, v = 0;
    Color8 color;
    bool operator==(const Vertex&) const = default;
};

// Blend state of a material: the program only uses standard alpha blending.
struct PipelineDesc {
    bool alpha_blend = true;
};

struct UniformDesc {
    std::string name;
    int components = 1;  // 1 or 2 floats
};

// A color with channels 0..1, as a fragment program sees and returns it.
struct FragmentColor {
    float r = 0, g = 0, b = 0, a = 0;
};

// A texture as the software renderer samples it: RGBA8 rows top to bottom,
// bilinear filtering, clamp to edge, texel centres at (i + 0.5) / size.
struct TextureSampler {
    const uint8_t* rgba = nullptr;
    int width = 0, height = 0;
    FragmentColor sample(float u, float v) const;
};

// What a fragment program gets for one pixel: the interpolated texture
// coordinates and vertex color (divided by 255), the material's uniform
// values in the order they were declared (two floats for a vec2) and the
// bound texture.
struct FragmentInput {
    float u = 0, v = 0;
    FragmentColor color;
    const float* uniforms = nullptr;
    const TextureSampler* texture = nullptr;
};

// The C++ twin of a material's fragment shader, run per pixel by the
// software renderer; returns the color before blending.
using FragmentProgram = FragmentColor (*)(const FragmentInput& in);

enum class GfxBackend : uint8_t { gl, software };

// --- setup (called by the window shell once the window exists; for GL once
// its context is current) ---------------------------------------------------
bool gfx_init(GfxBackend backend, std::string* error);
void gfx_shutdown();
GfxBackend gfx_backend();

// --- per frame -------------------------------------------------------------
void clear_background(Color8 color);

// Design-unit camera: maps (0,0)..(view_w, view_h) with y down onto the
// framebuffer, view = window logical size / ui_scale.
void set_camera(float ui_scale, float window_w_logical, float window_h_logical);

// --- textures ----------------------------------------------------------------
// RGBA8, linear filtering, clamp to edge. `rgba` may be null (zero filled).
Texture create_texture(int width, int height, const uint8_t* rgba);
// Replaces the whole content; the change is visible to every draw submitted
// after this call.
void update_texture(Texture texture, const uint8_t* rgba);
// Writes rows [y, y + rows) of the texture (width * rows * 4 bytes) whose new
// texels no draw samples yet, as when a glyph atlas gains glyphs. The draws
// recorded so far are not submitted first, and a draw of the texture made
// before counts as unchanged: it shows the same pixels.
void add_to_texture(Texture texture, int y, int rows, const uint8_t* rgba);
// The same as update_texture with `rgba` (width * height * 4 bytes), except
// that the bytes may be taken over instead of copied: `rgba` then holds the
// texture's previous content, of the same size, for the caller to refill.
void replace_texture(Texture texture, std::vector<uint8_t>& rgba);
void destroy_texture(Texture texture);

// --- materials ---------------------------------------------------------------
// GL compiles the GLSL fragment source; the software renderer runs
// fragment_program instead and fails without one. The vertex stage is the
// layer's own: positions through the camera, uv and color / 255 passed on
// (attributes position, texcoord, color0; varyings uv, color; uniforms
// Model, Projection and the sampler Texture).
bool create_material(const char* fragment_source, FragmentProgram fragment_program,
                     const std::vector<UniformDesc>& uniforms, const PipelineDesc& pipeline,
                     Material* out, std::string* error);
// Sets the first `count` values in the order the uniforms were declared (two
// floats for a vec2); extra values are ignored.
void set_uniforms(Material material, const float* values, size_t count);
void use_material(Material material);
void use_default_material();

// --- geometry (design units under the camera) --------------------------------
// Rectangle with texture coordinates (0,0) top-left to (1,1) bottom-right.
void draw_rect(float x, float y, float w, float h, Color8 color);
// The whole texture stretched into the rectangle, tinted.
void draw_texture_rect(Texture texture, float x, float y, float w, float h, Color8 tint);
// Sub-rectangles of one texture (texel coordinates) into rectangles, with
// one tint (the glyphs of a line of text): recorded as one draw, exactly as
// the regions drawn one by one would be.
struct TextureRegion {
    float x, y, w, h;
    float src_x, src_y, src_w, src_h;
};
void draw_texture_regions(Texture texture, const TextureRegion* regions, size_t count, Color8 tint);
// Regions that follow from a key alone, at most keyed_regions_max of them:
// equal keys must always come with equal regions and tint, for the texture
// (of the handle's size) the key names. Where the last frame drew the same
// key at this place of an equal frame so far, repeat_texture_regions records
// the draw without making its geometry again; otherwise it returns false,
// and draw_texture_regions with the key draws them.
inline constexpr size_t keyed_regions_max = 64;
bool repeat_texture_regions(Texture texture, const uint32_t* key, uint32_t key_words, size_t count);
void draw_texture_regions(Texture texture, const TextureRegion* regions, size_t count, Color8 tint,
                          const uint32_t* key, uint32_t key_words);
// Raw triangles without a texture (the white texture is bound).
void draw_triangles(const Vertex* vertices, int vertex_count, const uint16_t* indices,
                    int index_count);
// Triangles that follow from a key alone: equal keys must always come with
// equal vertices and indices. As with the keyed regions, repeat_triangles
// records them without their geometry where the last frame drew the same
// key at this place, or returns false; draw_triangles with the key draws them.
bool repeat_triangles(const uint32_t* key, uint32_t key_words, int vertex_count, int index_count);
void draw_triangles(const Vertex* vertices, int vertex_count, const uint16_t* indices,
                    int index_count, const uint32_t* key, uint32_t key_words);

// Scissor in physical pixels, origin top-left of the framebuffer.
void set_scissor(int x, int y, int w, int h);
void clear_scissor();

// --- output ------------------------------------------------------------------
// Submits everything recorded and not yet submitted. Once part of a frame is
// submitted, the frame is always finished and presented.
void flush();
// Ends the frame; called by the shell's end_frame. When the frame's list
// equals the last presented one and the screen is not stale, nothing is
// submitted and false is returned: there is nothing to present. Otherwise
// the whole frame is submitted and true is returned: present it.
bool finish_frame();
// The window's pixels may no longer show the last presented frame (exposed,
// resized, shown, moved to another display): the next frame is presented.
void mark_screen_stale();
// Flushes, then reads the framebuffer as RGBA8, rows bottom to top (GL order).
// The read always shows the frame recorded so far.
bool read_framebuffer(std::vector<uint8_t>* rgba, int* width, int* height);

// Framebuffer size in physical pixels (set by the shell each frame).
void set_framebuffer_size(int width, int height);

// Statistics of the last finished frame, for benchmarks and tests.
// draw_calls: GL draw calls issued, or commands rasterised by the software
// renderer (0 for an unchanged frame); commands: draw
// and clear requests recorded (several requests merge into one draw call when
// they batch); frames_submitted and frames_unchanged count the finished
// frames that were drawn and those skipped as equal to the screen.
struct GfxStats {
    int draw_calls = 0;
    int commands = 0;
    uint64_t frames_submitted = 0;
    uint64_t frames_unchanged = 0;
};
GfxStats gfx_stats();

}  // namespace shell
