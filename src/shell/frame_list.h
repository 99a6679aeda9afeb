// A frame's drawing as the drawing layer records it: commands in order and
// the pools their uniform values, vertices and indices live in. Knows nothing
// of GL, so that recording, batching and the comparison with the last
// presented frame can be tested without a context.
#pragma once

#include <cstdint>
#include <vector>

#include "shell/gfx.h"

namespace shell {

// ndc = design * scale + offset, for x and y.
struct Camera {
    float scale_x = 1, scale_y = 1, offset_x = 0, offset_y = 0;
    bool operator==(const Camera&) const = default;
};

// In physical pixels, origin top-left of the framebuffer.
struct Scissor {
    bool enabled = false;
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const Scissor&) const = default;
};

// Everything besides geometry that decides what a draw puts on screen.
struct DrawBinding {
    int material = 0;  // slot
    int texture = 0;   // slot
    // Names one texture content: new for every texture made and every
    // update, so a slot reused by another texture never looks unchanged.
    uint64_t texture_content = 0;
    Scissor scissor;
    Camera camera;
    const float* uniforms = nullptr;  // the material's current values
    uint32_t uniform_count = 0;
};

enum class CommandKind : uint8_t { draw, clear };

// Slots fit in 16 bits: the drawing layer makes no more than this many.
inline constexpr int max_slots = 65536;

// Ordered and sized to leave little padding: an idle frame reads every one
// of the last frame's commands.
struct Command {
    uint64_t texture_content = 0;
    Camera camera;
    uint32_t uniform_offset = 0, uniform_count = 0;
    uint32_t vertex_offset = 0, vertex_count = 0;
    uint32_t index_offset = 0, index_count = 0;
    Scissor scissor;
    uint16_t material = 0;  // slot
    uint16_t texture = 0;   // slot
    CommandKind kind = CommandKind::draw;
    Color8 clear_color;
    bool operator==(const Command&) const = default;
};
static_assert(sizeof(Command) <= 80);

inline constexpr uint32_t max_batch_vertices = 65536;  // 16-bit indices

// One drawing request's share of its command, in recording order: a
// command's requests add up to its vertex and index counts.
struct Request {
    uint32_t vertex_count = 0, index_count = 0;
    uint32_t first_vertex = 0;  // within the command: the request's indices are raised by it
    uint32_t key_words = 0;     // of its key in FrameList::keys (0: recorded without one)
    bool operator==(const Request&) const = default;
};

// One list, recorded in place over the previous frame's: each request is
// compared with what the previous frame recorded at the same place and
// written only where it differs, so an unchanged frame reads the previous
// list once and writes nothing, and the pools stop allocating once they
// have grown to the largest frame.
struct FrameList {
    // Exactly this frame's requests after settle() or finish_unchanged(); while
    // recording, the last command may still be open and the pools may hold
    // the previous frame's tail.
    std::vector<Command> commands;
    std::vector<float> uniforms;
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices;
    std::vector<Request> requests;
    std::vector<uint32_t> keys;  // keyed requests' keys, in recording order
    int target_width = 0, target_height = 0;  // framebuffer the list draws into
    // Commands before this one were already submitted; later draws never
    // merge into them.
    uint32_t submitted = 0;

    // Starts the next frame; the one recorded so far stays to compare with.
    void clear();
    void record_clear(Color8 color, const Camera& camera);
    // Appends a draw, merged into the previous command when nothing but the
    // geometry differs. Returns false (nothing recorded) for empty or
    // oversized geometry.
    // A key, when given, must decide the vertices and indices alone: equal
    // keys always come with equal geometry (see repeat_draw).
    bool record_draw(const DrawBinding& binding, const Vertex* vertices, uint32_t vertex_count,
                     const uint16_t* indices, uint32_t index_count, const uint32_t* key = nullptr,
                     uint32_t key_words = 0);
    // Records a draw without its geometry where that is known to stand: while
    // this frame equals the previous one, and the previous one recorded a
    // draw with this key and these counts at this place, with its indices
    // raised by as much. Returns false when it does not apply (nothing is
    // recorded then): the caller makes the geometry and calls record_draw
    // with the key. Saves making and comparing the geometry of idle frames.
    bool repeat_draw(const DrawBinding& binding, const uint32_t* key, uint32_t key_words,
                     uint32_t vertex_count, uint32_t index_count);
    // Closes the open command and cuts the previous frame's tail: the pools
    // then hold exactly what was recorded, to be submitted. Such a frame no
    // longer counts as equal to the previous one.
    void settle();
    // Ends the frame (settling it): whether it puts the same pixels on the
    // same framebuffer as the frame before it. Idle frames are equal and
    // need the whole comparison; a changed frame usually differs early.
    bool finish_unchanged();
    // Whether a command not yet submitted draws with the texture slot.
    bool pending_use_of(int texture) const;
    // Whether this frame recorded anything not yet submitted.
    bool has_unsubmitted() const { return has_open_ || commands_used_ > submitted; }

private:
    template <typename T>
    void put(std::vector<T>& pool, size_t& count, size_t previous, const T* items, size_t n);
    void put_command(const Command& command);
    void close_open();
    // Merges into the open command or opens one for the binding; returns
    // how far the draw's indices are raised (the open command's vertices).
    uint32_t open_for(const DrawBinding& binding, uint32_t vertex_count);

    size_t commands_used_ = 0, uniforms_used_ = 0, vertices_used_ = 0, indices_used_ = 0;
    size_t requests_used_ = 0, keys_used_ = 0;
    size_t commands_before_ = 0, uniforms_before_ = 0, vertices_before_ = 0, indices_before_ = 0;
    size_t requests_before_ = 0, keys_before_ = 0;
    int width_before_ = 0, height_before_ = 0;
    bool differs_ = true;  // the first frame differs from nothing
    bool has_open_ = false;
    Command open_;
};

}  // namespace shell
