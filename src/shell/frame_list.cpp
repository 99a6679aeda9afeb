#include "shell/frame_list.h"

#include <algorithm>
#include <cstring>

namespace shell {
namespace {

// Geometry is hashed and compared as raw bytes, which needs vertices without
// padding.
static_assert(sizeof(Vertex) == 5 * sizeof(float) + sizeof(Color8));

constexpr uint64_t hash_multiplier = 0x9E3779B97F4A7C15ull;
// Set apart clears from draws in the hashed stream, and draws that start a
// command from those merged into the previous one. A merged draw has the
// previous command's state, which is hashed already.
constexpr uint64_t clear_tag = 1ull << 40;
constexpr uint64_t draw_tag = 2ull << 40;
constexpr uint64_t merged_draw_tag = 3ull << 40;

uint64_t mix(uint64_t hash, uint64_t word) {
    hash = (hash ^ word) * hash_multiplier;
    return hash ^ (hash >> 29);
}

// A sum of the bytes' 64-bit words, each weighted by one of four odd
// multipliers by its position, so that a changed or moved word changes the
// sum. The products do not depend on each other, unlike a chain of mixes:
// geometry is most of what a frame records. The hash only picks the frames
// worth comparing in full, so it need not resist collisions.
uint64_t fold_bytes(uint64_t sum, const void* data, size_t size) {
    constexpr uint64_t weights[4] = {0x9E3779B97F4A7C15ull, 0xC2B2AE3D27D4EB4Full,
                                     0x165667B19E3779F9ull, 0xD6E8FEB86659FD93ull};
    const auto* bytes = static_cast<const unsigned char*>(data);
    size_t at = 0;
    for (; at + 32 <= size; at += 32) {
        for (size_t k = 0; k < 4; ++k) {
            uint64_t word;
            std::memcpy(&word, bytes + at + 8 * k, 8);
            sum += word * weights[k];
        }
    }
    size_t k = 0;
    for (; at + 8 <= size; at += 8, ++k) {
        uint64_t word;
        std::memcpy(&word, bytes + at, 8);
        sum += word * weights[k];
    }
    // The last bytes gathered in a register: a short copy into a word in
    // memory read back whole would stall the load.
    if (at < size) {
        uint64_t word = 0;
        for (size_t i = 0; at + i < size; ++i) word |= uint64_t(bytes[at + i]) << (8 * i);
        sum += word * weights[k];
    }
    return sum + size;
}

uint64_t mix_bytes(uint64_t hash, const void* data, size_t size) {
    return mix(hash, fold_bytes(0, data, size));
}

uint64_t float_bits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

uint64_t mix_camera(uint64_t hash, const Camera& camera) {
    hash = mix(hash, float_bits(camera.scale_x) | float_bits(camera.scale_y) << 32);
    return mix(hash, float_bits(camera.offset_x) | float_bits(camera.offset_y) << 32);
}

uint64_t mix_state(uint64_t hash, const DrawState& state, const Scissor& s) {
    hash = mix(hash, static_cast<uint32_t>(state.material) |
                         static_cast<uint64_t>(static_cast<uint32_t>(state.texture)) << 32);
    hash = mix(hash, state.texture_content);
    hash = mix(hash, static_cast<uint64_t>(s.enabled) | static_cast<uint64_t>(static_cast<uint32_t>(s.x)) << 32);
    hash = mix(hash, static_cast<uint32_t>(s.y) | static_cast<uint64_t>(static_cast<uint32_t>(s.w)) << 32);
    hash = mix(hash, static_cast<uint32_t>(s.h));
    hash = mix_camera(hash, state.camera);
    return mix_bytes(hash, state.uniforms, state.uniform_count * sizeof(float));
}

// The caller has just written the state on its stack, with stores that a
// wide load across the scissor's fields would straddle: such a load waits
// until the stores reach the cache. One narrow load per field does not.
template <typename T>
T read_narrow(const T& field) {
    return static_cast<const volatile T&>(field);
}

Scissor read_scissor(const Scissor& s) {
    return {read_narrow(s.enabled), read_narrow(s.x), read_narrow(s.y), read_narrow(s.w),
            read_narrow(s.h)};
}

template <typename T>
bool same_bytes(const std::vector<T>& a, const std::vector<T>& b) {
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

}  // namespace

void FrameList::clear() {
    commands.clear();
    uniforms.clear();
    vertices.clear();
    indices.clear();
    submitted = 0;
    hash = frame_hash_seed;
}

void FrameList::record_clear(Color8 color, const Camera& camera) {
    Command command;
    command.kind = CommandKind::clear;
    command.clear_color = color;
    command.camera = camera;
    command.uniform_offset = static_cast<uint32_t>(uniforms.size());
    command.vertex_offset = static_cast<uint32_t>(vertices.size());
    command.index_offset = static_cast<uint32_t>(indices.size());
    commands.push_back(command);
    hash = mix(hash, clear_tag | color.r | color.g << 8 | color.b << 16 |
                         static_cast<uint64_t>(color.a) << 24);
    hash = mix_camera(hash, camera);
}

bool FrameList::record_draw(const DrawState& state, const Vertex* new_vertices,
                            uint32_t vertex_count, const uint16_t* new_indices,
                            uint32_t index_count) {
    if (vertex_count == 0 || index_count == 0 || vertex_count > max_batch_vertices) return false;
    const float* values = state.uniforms;
    const float* values_end = values + state.uniform_count;
    const Scissor scissor = read_scissor(state.scissor);
    Command* last = commands.size() > submitted ? &commands.back() : nullptr;
    const bool merge =
        last && last->kind == CommandKind::draw && last->material == state.material &&
        last->texture == state.texture && last->texture_content == state.texture_content &&
        last->scissor == scissor && last->camera == state.camera &&
        last->uniform_count == state.uniform_count &&
        last->vertex_count + vertex_count <= max_batch_vertices &&
        std::equal(values, values_end, uniforms.begin() + last->uniform_offset);
    if (!merge) {
        Command command;
        command.material = state.material;
        command.texture = state.texture;
        command.texture_content = state.texture_content;
        command.scissor = scissor;
        command.camera = state.camera;
        command.uniform_offset = static_cast<uint32_t>(uniforms.size());
        command.uniform_count = state.uniform_count;
        command.vertex_offset = static_cast<uint32_t>(vertices.size());
        command.index_offset = static_cast<uint32_t>(indices.size());
        uniforms.insert(uniforms.end(), values, values_end);
        commands.push_back(command);
        last = &commands.back();
    }
    const auto base = static_cast<uint16_t>(last->vertex_count);
    vertices.insert(vertices.end(), new_vertices, new_vertices + vertex_count);
    const size_t first_index = indices.size();
    indices.resize(first_index + index_count);
    uint16_t* placed_indices = indices.data() + first_index;
    for (uint32_t i = 0; i < index_count; ++i)
        placed_indices[i] = static_cast<uint16_t>(base + new_indices[i]);
    last->vertex_count += vertex_count;
    last->index_count += index_count;

    if (merge) {
        hash = mix(hash, merged_draw_tag);
    } else {
        hash = mix(hash, draw_tag);
        hash = mix_state(hash, state, scissor);
    }
    const uint64_t geometry = fold_bytes(0, new_vertices, vertex_count * sizeof(Vertex));
    hash = mix(hash, fold_bytes(geometry, new_indices, index_count * sizeof(uint16_t)));
    return true;
}

bool FrameList::pending_use_of(int texture) const {
    for (size_t i = submitted; i < commands.size(); ++i)
        if (commands[i].kind == CommandKind::draw && commands[i].texture == texture) return true;
    return false;
}

bool same_drawing(const FrameList& a, const FrameList& b) {
    return a.hash == b.hash && a.target_width == b.target_width &&
           a.target_height == b.target_height && a.commands == b.commands &&
           same_bytes(a.uniforms, b.uniforms) && same_bytes(a.vertices, b.vertices) &&
           same_bytes(a.indices, b.indices);
}

}  // namespace shell
