#include "shell/frame_list.h"

#include <algorithm>
#include <cstring>

namespace shell {
namespace {

// Geometry is compared as raw bytes, which needs vertices without padding.
static_assert(sizeof(Vertex) == 5 * sizeof(float) + sizeof(Color8));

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
    indices.insert(indices.end(), new_indices, new_indices + index_count);
    if (base != 0) {
        uint16_t* placed = indices.data() + first_index;
        for (uint32_t i = 0; i < index_count; ++i) placed[i] = static_cast<uint16_t>(placed[i] + base);
    }
    last->vertex_count += vertex_count;
    last->index_count += index_count;
    return true;
}

bool FrameList::pending_use_of(int texture) const {
    for (size_t i = submitted; i < commands.size(); ++i)
        if (commands[i].kind == CommandKind::draw && commands[i].texture == texture) return true;
    return false;
}

bool same_drawing(const FrameList& a, const FrameList& b) {
    return a.target_width == b.target_width && a.target_height == b.target_height &&
           a.commands.size() == b.commands.size() && a.vertices.size() == b.vertices.size() &&
           a.indices.size() == b.indices.size() && a.uniforms.size() == b.uniforms.size() &&
           a.commands == b.commands && same_bytes(a.uniforms, b.uniforms) &&
           same_bytes(a.vertices, b.vertices) && same_bytes(a.indices, b.indices);
}

}  // namespace shell
