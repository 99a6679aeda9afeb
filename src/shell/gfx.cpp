// The drawing layer's own part: material and texture slots, the frame list
// the drawing calls record into, the unchanged-frame test and the choice of
// the backend that draws the list (gfx_gl.cpp or gfx_soft.cpp).
#include "shell/gfx.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "shell/frame_list.h"
#include "shell/gfx_backend.h"
#include "shell/text.h"

namespace shell {
namespace {

// The slot's index in g.materials is the material's id. Slots are appended and stay until
// gfx_shutdown, so an id keeps its meaning for as long as the layer runs.
struct MaterialSlot {
    bool alive = false;
    // Uniform values in declaration order (two for a vec2), as set by
    // set_uniforms; recorded with each draw.
    std::vector<float> values;
};

// The index in g.textures is the texture's id. destroy_texture resets the slot to these defaults,
// and the dead slot waits for create_texture to fill it again under the same id with a new content
// number.
struct TextureSlot {
    int width = 0, height = 0;
    uint64_t content = 0;  // see DrawBinding::texture_content
    bool alive = false;
};

struct GfxState {
    bool ready = false;
    GfxBackend kind = GfxBackend::gl;
    const RenderBackend* backend = nullptr;
    std::vector<MaterialSlot> materials;  // slot 0: the default material
    std::vector<TextureSlot> textures;    // slot 0: the white texture
    // Taken from the back, so the slot freed last is reused first.
    std::vector<int> free_texture_slots;
    int current_material = 0;
    Scissor scissor;
    Camera camera;
    int framebuffer_w = 0, framebuffer_h = 0;
    // Starts at 1, so the 0 of an empty slot is never given to a texture.
    uint64_t next_texture_content = 1;
    // This frame, recorded over the last one: what the screen shows, unless
    // screen_stale says it may not.
    FrameList frame;
    // True from the start, so the first frame is submitted whatever the list comparison says.
    bool screen_stale = true;
    // Part of this frame is in the back buffer already (a flush before its
    // end), so the frame has to be finished and presented.
    bool frame_in_back_buffer = false;
    // Only draw_calls and commands are gathered here; the counts of finished frames go straight
    // into `last`.
    GfxStats pending;
    GfxStats last;
};

GfxState g;

// Turns a handle into an index that is valid once the layer is ready. An id of -1, one out of
// range or a dead slot gives 0, so drawing falls back to the default material.
int material_slot(Material material) {
    if (material.id < 1 || material.id >= static_cast<int>(g.materials.size())) return 0;
    return g.materials[material.id].alive ? material.id : 0;
}

// As material_slot, with the white texture as fallback. Callers that change or destroy a texture
// treat 0 as a refusal, which keeps the white texel out of their reach.
int texture_slot(Texture texture) {
    if (texture.id < 1 || texture.id >= static_cast<int>(g.textures.size())) return 0;
    return g.textures[texture.id].alive ? texture.id : 0;
}

// Takes a slot index, not a handle, and needs g.ready, since slot 0 does not exist before
// gfx_init. `uniforms` points into the material's own vector, so a binding is built anew for each
// draw and used within that call.
DrawBinding current_binding(int texture) {
    const MaterialSlot& material = g.materials[g.current_material];
    DrawBinding binding;
    binding.material = g.current_material;
    binding.texture = texture;
    binding.texture_content = g.textures[texture].content;
    binding.scissor = g.scissor;
    binding.camera = g.camera;
    binding.uniforms = material.values.data();
    binding.uniform_count = static_cast<uint32_t>(material.values.size());
    return binding;
}

void record_draw(const Vertex* vertices, uint32_t vertex_count, const uint16_t* indices,
                 uint32_t index_count, int texture, const uint32_t* key = nullptr,
                 uint32_t key_words = 0) {
    // Has to come before current_binding, which indexes both slot lists.
    if (!g.ready) return;
    if (g.frame.record_draw(current_binding(texture), vertices, vertex_count, indices, index_count,
                            key, key_words))
        ++g.pending.commands;
}

// The slot a keyed draw of the texture may use: a live one of the handle's
// size, which the key names (0: draw without the key).
int keyed_slot(Texture texture) {
    const int slot = texture_slot(texture);
    if (slot == 0) return 0;
    const TextureSlot& t = g.textures[slot];
    // The slot may have been reused since the handle was made: a 64x64 handle whose slot now holds
    // a 128x128 texture gives 0, so its key cannot match there.
    return t.width == texture.width && t.height == texture.height ? slot : 0;
}

// A rectangle's corners clockwise from the top-left, with texture
// coordinates (u0, v0) to (u1, v1).
void quad_vertices(Vertex* out, float x, float y, float w, float h, float u0, float v0, float u1,
                   float v1, Color8 color) {
    out[0] = {x, y, 0, u0, v0, color};
    out[1] = {x + w, y, 0, u1, v0, color};
    out[2] = {x + w, y + h, 0, u1, v1, color};
    out[3] = {x, y + h, 0, u0, v1, color};
}

// Both triangles share the diagonal from top-left to bottom-right. The first leaves out the
// bottom-left corner and the second the top-right one, which are opposite, as upright_quad in
// frame_occlusion.cpp demands.
constexpr uint16_t quad_indices[6] = {0, 1, 2, 0, 2, 3};

// A rectangle showing the whole texture. Its corners follow from its
// place, size and color alone, which key the draw: where the last frame
// drew the same rectangle at this place, its vertices and indices stand.
void record_quad(int texture, float x, float y, float w, float h, Color8 color) {
    if (!g.ready) return;
    // Four words for the floats' bits and one for the color. Texture, material, scissor and camera
    // are not in the key because the binding carries them.
    uint32_t key[5];
    const float place[4] = {x, y, w, h};
    std::memcpy(key, place, sizeof place);
    std::memcpy(key + 4, &color, sizeof color);
    if (g.frame.repeat_draw(current_binding(texture), key, 5, 4, 6)) {
        ++g.pending.commands;
        return;
    }
    Vertex quad[4];
    quad_vertices(quad, x, y, w, h, 0, 0, 1, 1, color);
    // The key goes along with the geometry, so that the same call in the next frame can be
    // answered by repeat_draw.
    record_draw(quad, 4, quad_indices, 6, texture, key, 5);
}

TextureSlot new_texture_slot(int slot, int width, int height, const uint8_t* rgba) {
    // Declared outside the branch because `rgba` may point into it until create_texture has
    // returned.
    std::vector<uint8_t> zeros;
    if (!rgba) {
        // Widened before multiplying: 30000 x 30000 x 4 is 3.6 billion bytes, more than an int
        // holds.
        zeros.assign(static_cast<size_t>(width) * height * 4, 0);
        rgba = zeros.data();
    }
    g.backend->create_texture(slot, width, height, rgba);
    TextureSlot texture;
    texture.width = width;
    texture.height = height;
    texture.content = g.next_texture_content++;
    texture.alive = true;
    return texture;
}

// Draws recorded earlier this frame must keep showing a texture's old content.
void before_texture_change(int slot) {
    // Has to run before the backend gets the new pixels. The test matters because a flush sets
    // frame_in_back_buffer, after which finish_frame can no longer skip the frame.
    if (g.frame.pending_use_of(slot)) flush();
}

// Later bindings carry the new number, so a draw of the changed texture differs from last frame's
// even when its geometry is the same.
void texture_changed(TextureSlot& texture) { texture.content = g.next_texture_content++; }

}  // namespace

bool gfx_init(GfxBackend backend, std::string* error) {
    gfx_shutdown();
    g.kind = backend;
    g.backend = backend == GfxBackend::software ? &soft_backend() : &gl_backend();
    std::string backend_error;
    if (!g.backend->init(&backend_error)) {
        if (error) *error = backend_error;
        // `ready` was never set, so this drops the backend pointer without calling its shutdown.
        g = GfxState{};
        return false;
    }
    g.ready = true;
    // Slot 0 has no uniform values and is not announced through create_material; it also makes the
    // ids of created materials start at 1.
    g.materials.push_back(MaterialSlot{true, {}});
    const uint8_t white[4] = {255, 255, 255, 255};
    // White times the vertex color is the vertex color, so untextured draws need no material of
    // their own.
    g.textures.push_back(new_texture_slot(0, 1, 1, white));
    g.current_material = 0;
    return true;
}

void gfx_shutdown() {
    // Must precede the reset, which loses the backend pointer. A second call finds `ready` false
    // and only resets again.
    if (g.ready) g.backend->shutdown();
    g = GfxState{};
}

GfxBackend gfx_backend() { return g.kind; }

void clear_background(Color8 color) {
    if (!g.ready) return;
    ++g.pending.commands;
    g.frame.record_clear(color, g.camera);
}

void set_camera(float ui_scale, float window_w_logical, float window_h_logical) {
    // Written as negated comparisons so that NaN is refused too; the previous camera then stays in
    // force.
    if (!(ui_scale > 0) || !(window_w_logical > 0) || !(window_h_logical > 0)) return;
    // With ui_scale 2 and a window of 800 x 600, zoom_x is 0.005 and target_x 200, so x = 0 maps
    // to -1 and x = 400 to 1, while y = 0 maps to 1 and y = 300 to -1.
    const float zoom_x = 2.0f * ui_scale / window_w_logical;
    const float zoom_y = 2.0f * ui_scale / window_h_logical;
    const float target_x = window_w_logical * 0.5f / ui_scale;
    const float target_y = window_h_logical * 0.5f / ui_scale;
    // y grows downwards in design units, upwards in clip space
    g.camera = {zoom_x, -zoom_y, -target_x * zoom_x, target_y * zoom_y};
}

Texture create_texture(int width, int height, const uint8_t* rgba) {
    if (!g.ready || width <= 0 || height <= 0) return {};
    int id;
    if (!g.free_texture_slots.empty()) {
        id = g.free_texture_slots.back();
        g.free_texture_slots.pop_back();
    } else {
        // The white texture counts towards the limit. The handle returned on failure has id -1,
        // which draws as white.
        if (g.textures.size() >= static_cast<size_t>(max_slots)) return {};
        id = static_cast<int>(g.textures.size());
        g.textures.emplace_back();
    }
    g.textures[id] = new_texture_slot(id, width, height, rgba);
    return {id, width, height};
}

void update_texture(Texture texture, const uint8_t* rgba) {
    const int slot = texture_slot(texture);
    if (!g.ready || slot == 0 || !rgba) return;
    before_texture_change(slot);
    TextureSlot& target = g.textures[slot];
    // The size comes from the slot, not from the handle, so `rgba` must hold the slot's width *
    // height * 4 bytes.
    g.backend->update_texture(slot, target.width, target.height, rgba);
    texture_changed(target);
}

void add_to_texture(Texture texture, int y, int rows, const uint8_t* rgba) {
    const int slot = texture_slot(texture);
    if (!g.ready || slot == 0 || !rgba) return;
    const TextureSlot& target = g.textures[slot];
    // The range must fit as a whole: with a height of 256, y = 250 takes 6 rows, and 7 are refused
    // without writing any.
    if (y < 0 || rows <= 0 || y + rows > target.height) return;
    // Neither before_texture_change nor texture_changed is called: a new content number would make
    // every draw of the texture differ from the last frame's.
    g.backend->update_rows(slot, target.width, y, rows, rgba);
}

void replace_texture(Texture texture, std::vector<uint8_t>& rgba) {
    const int slot = texture_slot(texture);
    if (!g.ready || slot == 0) return;
    TextureSlot& target = g.textures[slot];
    const size_t bytes = static_cast<size_t>(target.width) * static_cast<size_t>(target.height) * 4;
    if (rgba.size() < bytes) return;
    before_texture_change(slot);
    // Only a vector of exactly the texture's size is offered for taking over, since the caller
    // gets one of that size back. A longer one, or one the backend declines, is uploaded from its
    // first bytes.
    if (rgba.size() != bytes || !g.backend->take_texture(slot, rgba))
        g.backend->update_texture(slot, target.width, target.height, rgba.data());
    texture_changed(target);
}

void destroy_texture(Texture texture) {
    const int slot = texture_slot(texture);
    if (!g.ready || slot == 0) return;
    before_texture_change(slot);
    g.backend->destroy_texture(slot);
    // With `alive` false the old handle resolves to slot 0, so destroying it again before the id
    // is reused returns early and the slot is not put on the free list twice.
    g.textures[slot] = TextureSlot{};
    g.free_texture_slots.push_back(slot);
}

bool create_material(const char* fragment_source, FragmentProgram fragment_program,
                     const std::vector<UniformDesc>& uniforms, const PipelineDesc& pipeline,
                     Material* out, std::string* error) {
    std::string message;
    if (!g.ready) {
        message = "the drawing layer is not initialised";
    } else if (!fragment_source) {
        message = "missing shader source";
    } else if (g.materials.size() >= static_cast<size_t>(max_slots)) {
        message = "too many materials";
    } else {
        // The backend is told the index that the push_back below will fill. When it fails nothing
        // is pushed, and the next attempt uses the same index.
        const int slot = static_cast<int>(g.materials.size());
        if (g.backend->create_material(slot, fragment_source, fragment_program, uniforms,
                                       pipeline.alpha_blend, &message)) {
            size_t values = 0;
            // Two floats for a vec2 and one for anything else: a vec2, a float and another vec2
            // make 5 values, all zero until set_uniforms.
            for (const UniformDesc& desc : uniforms) values += desc.components == 2 ? 2 : 1;
            g.materials.push_back(MaterialSlot{true, std::vector<float>(values, 0.0f)});
            if (out) out->id = slot;
            return true;
        }
    }
    if (error) *error = message;
    return false;
}

void set_uniforms(Material material, const float* values, size_t count) {
    const int slot = material_slot(material);
    if (slot == 0 || !values) return;
    std::vector<float>& target = g.materials[slot].values;
    // A short array changes only the front: 3 values for a material of 8 leave the last 5 as they
    // were. Draws read the values when they are recorded, so set them before drawing.
    std::copy(values, values + std::min(count, target.size()), target.begin());
}

// Stays in force across frames, as finish_frame does not reset it; an unknown handle selects the
// default material.
void use_material(Material material) { g.current_material = material_slot(material); }

void use_default_material() { g.current_material = 0; }

void draw_rect(float x, float y, float w, float h, Color8 color) {
    record_quad(0, x, y, w, h, color);
}

void draw_texture_rect(Texture texture, float x, float y, float w, float h, Color8 tint) {
    record_quad(texture_slot(texture), x, y, w, h, tint);
}

namespace {

void texture_regions(Texture texture, const TextureRegion* regions, size_t count, Color8 tint,
                     const uint32_t* key, uint32_t key_words) {
    if (!g.ready || !regions) return;
    const int slot = texture_slot(texture);
    const TextureSlot& source = g.textures[slot];
    if (source.width <= 0 || source.height <= 0) return;
    // Turns texels into texture coordinates: in a texture 256 wide, src_x 64 and src_w 32 give u
    // from 0.25 to 0.375.
    const float inv_w = 1.0f / static_cast<float>(source.width);
    const float inv_h = 1.0f / static_cast<float>(source.height);
    constexpr size_t chunk = keyed_regions_max;
    // A key stands for one recorded draw, so it is dropped when the regions need several chunks or
    // the handle does not match its slot; they are then drawn without it.
    if (key && (count > chunk || slot == 0 || keyed_slot(texture) != slot)) key = nullptr;
    Vertex vertices[chunk * 4];
    uint16_t indices[chunk * 6];
    // 130 regions are recorded as 64, 64 and 2. Each chunk numbers its vertices from 0, so indices
    // stay below 256; its second region gets 4, 5, 6, 4, 6, 7.
    for (size_t done = 0; done < count;) {
        const size_t n = std::min(chunk, count - done);
        for (size_t i = 0; i < n; ++i) {
            const TextureRegion& r = regions[done + i];
            quad_vertices(vertices + 4 * i, r.x, r.y, r.w, r.h, r.src_x * inv_w, r.src_y * inv_h,
                          (r.src_x + r.src_w) * inv_w, (r.src_y + r.src_h) * inv_h, tint);
            for (size_t k = 0; k < 6; ++k)
                indices[6 * i + k] = static_cast<uint16_t>(4 * i + quad_indices[k]);
        }
        record_draw(vertices, static_cast<uint32_t>(4 * n), indices, static_cast<uint32_t>(6 * n), slot,
                    key, key ? key_words : 0);
        done += n;
    }
}

}  // namespace

void draw_texture_regions(Texture texture, const TextureRegion* regions, size_t count, Color8 tint) {
    texture_regions(texture, regions, count, tint, nullptr, 0);
}

void draw_texture_regions(Texture texture, const TextureRegion* regions, size_t count, Color8 tint,
                          const uint32_t* key, uint32_t key_words) {
    texture_regions(texture, regions, count, tint, key, key_words);
}

bool repeat_texture_regions(Texture texture, const uint32_t* key, uint32_t key_words, size_t count) {
    if (!g.ready || !key || count == 0 || count > keyed_regions_max) return false;
    const int slot = keyed_slot(texture);
    if (slot == 0) return false;
    // The counts must be those texture_regions would record, 4 vertices and 6 indices per region:
    // 10 regions ask for 40 and 60.
    if (!g.frame.repeat_draw(current_binding(slot), key, key_words, static_cast<uint32_t>(4 * count),
                             static_cast<uint32_t>(6 * count)))
        return false;
    ++g.pending.commands;
    return true;
}

void draw_triangles(const Vertex* vertices, int vertex_count, const uint16_t* indices,
                    int index_count) {
    draw_triangles(vertices, vertex_count, indices, index_count, nullptr, 0);
}

bool repeat_triangles(const uint32_t* key, uint32_t key_words, int vertex_count, int index_count) {
    if (!g.ready || !key || vertex_count <= 0 || index_count <= 0) return false;
    // Slot 0 is also what draw_triangles records with, so both calls make the same binding.
    if (!g.frame.repeat_draw(current_binding(0), key, key_words, static_cast<uint32_t>(vertex_count),
                             static_cast<uint32_t>(index_count)))
        return false;
    ++g.pending.commands;
    return true;
}

void draw_triangles(const Vertex* vertices, int vertex_count, const uint16_t* indices,
                    int index_count, const uint32_t* key, uint32_t key_words) {
    if (!vertices || !indices || vertex_count <= 0 || index_count <= 0) return;
    record_draw(vertices, static_cast<uint32_t>(vertex_count), indices,
                static_cast<uint32_t>(index_count), 0, key, key_words);
}

// A negative size becomes 0, leaving the scissor enabled with no area. It applies to draws
// recorded from now on, across frames, until clear_scissor.
void set_scissor(int x, int y, int w, int h) { g.scissor = {true, x, y, std::max(w, 0), std::max(h, 0)}; }

void clear_scissor() { g.scissor = Scissor{}; }

namespace {

void submit(bool frame_end) {
    g.frame.settle();
    g.frame.target_width = g.framebuffer_w;
    g.frame.target_height = g.framebuffer_h;
    // Reads both flags, so finish_frame may reset them only after submitting.
    const Submission submission{frame_end, g.screen_stale || g.frame_in_back_buffer};
    // Added up, because a frame with flushes is submitted in several steps.
    g.pending.draw_calls += g.backend->submit(g.frame, submission);
    // Set after the backend has had the list: everything recorded so far now counts as submitted.
    g.frame.submitted = static_cast<uint32_t>(g.frame.commands.size());
}

}  // namespace

void flush() {
    // With nothing recorded the list still holds the last frame, which the
    // next one is compared with.
    if (!g.ready || !g.frame.has_unsubmitted()) return;
    submit(false);
    g.frame_in_back_buffer = true;
}

bool finish_frame() {
    if (!g.ready) return false;
    // Set here as well as in submit, because the comparison below comes before submit, which an
    // unchanged frame does not reach.
    g.frame.target_width = g.framebuffer_w;
    g.frame.target_height = g.framebuffer_h;
    // Kept in a variable so that it runs for every frame; inside the condition below, a stale
    // screen would skip it.
    const bool same_list = g.frame.finish_unchanged();
    const bool unchanged = !g.screen_stale && !g.frame_in_back_buffer && same_list;
    if (!unchanged) {
        submit(true);
        ++g.last.frames_submitted;
    } else {
        ++g.last.frames_unchanged;
    }
    g.frame.clear();
    end_text_frame();
    g.screen_stale = false;
    g.frame_in_back_buffer = false;
    // Copied field by field: assigning the whole of `pending` would wipe the running frame counts
    // kept in `last`.
    g.last.draw_calls = g.pending.draw_calls;
    g.last.commands = g.pending.commands;
    g.pending.draw_calls = 0;
    g.pending.commands = 0;
    return !unchanged;
}

void mark_screen_stale() { g.screen_stale = true; }

bool read_framebuffer(std::vector<uint8_t>* rgba, int* width, int* height) {
    if (!g.ready || !rgba || g.framebuffer_w <= 0 || g.framebuffer_h <= 0) return false;
    // If draws were waiting, this also commits the frame to being presented by finish_frame.
    flush();
    if (!g.backend->read_framebuffer(rgba, g.framebuffer_w, g.framebuffer_h)) return false;
    if (width) *width = g.framebuffer_w;
    if (height) *height = g.framebuffer_h;
    return true;
}

void set_framebuffer_size(int width, int height) {
    // Only stored here; it reaches the frame list at the next submit or finish_frame. A size of 0
    // makes read_framebuffer fail.
    g.framebuffer_w = std::max(width, 0);
    g.framebuffer_h = std::max(height, 0);
}

GfxStats gfx_stats() { return g.last; }

}  // namespace shell
