#include "shell/frame_list.h"

#include <algorithm>
#include <cstring>

#include "shell/same_bytes.h"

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

}  // namespace

// Writes n items at the pool's count: compared with the previous frame's
// items there while nothing differed, written where they differ.
template <typename T>
void FrameList::put(std::vector<T>& pool, size_t& count, size_t previous, const T* items, size_t n) {
    if (n == 0) return;
    if (count + n <= previous) {
        T* at = pool.data() + count;
        if (differs_ || !same_bytes(at, items, n * sizeof(T))) {
            differs_ = true;
            std::memcpy(at, items, n * sizeof(T));
        }
    } else {
        differs_ = true;
        pool.resize(count);
        pool.insert(pool.end(), items, items + n);
    }
    count += n;
}

namespace {

template <typename T>
uint32_t word_of(const T& value) {
    static_assert(sizeof(T) == sizeof(uint32_t));
    uint32_t word;
    std::memcpy(&word, &value, sizeof word);
    return word;
}

// Whether two commands draw the same, field by field (their padding bytes
// are not set) and without a branch per field, as an idle frame compares
// every one. Floats compare by their bits: equal bits draw the same.
bool same_command(const Command& a, const Command& b) {
    const Scissor& sa = a.scissor;
    const Scissor& sb = b.scissor;
    const uint32_t kinds = static_cast<uint32_t>(a.kind) ^ static_cast<uint32_t>(b.kind);
    const uint32_t binding =
        (word_of(a.clear_color) ^ word_of(b.clear_color)) |
        static_cast<uint32_t>(a.material ^ b.material) | static_cast<uint32_t>(a.texture ^ b.texture) |
        static_cast<uint32_t>((a.texture_content ^ b.texture_content) >> 32) |
        static_cast<uint32_t>(a.texture_content ^ b.texture_content) |
        static_cast<uint32_t>(sa.enabled != sb.enabled) | static_cast<uint32_t>(sa.x ^ sb.x) |
        static_cast<uint32_t>(sa.y ^ sb.y) | static_cast<uint32_t>(sa.w ^ sb.w) |
        static_cast<uint32_t>(sa.h ^ sb.h);
    const Camera& ca = a.camera;
    const Camera& cb = b.camera;
    const uint32_t camera = (word_of(ca.scale_x) ^ word_of(cb.scale_x)) |
                            (word_of(ca.scale_y) ^ word_of(cb.scale_y)) |
                            (word_of(ca.offset_x) ^ word_of(cb.offset_x)) |
                            (word_of(ca.offset_y) ^ word_of(cb.offset_y));
    const uint32_t ranges = (a.uniform_offset ^ b.uniform_offset) | (a.uniform_count ^ b.uniform_count) |
                            (a.vertex_offset ^ b.vertex_offset) | (a.vertex_count ^ b.vertex_count) |
                            (a.index_offset ^ b.index_offset) | (a.index_count ^ b.index_count);
    return (kinds | binding | camera | ranges) == 0;
}

}  // namespace

void FrameList::put_command(const Command& command) {
    if (commands_used_ < commands_before_) {
        Command& at = commands[commands_used_];
        if (differs_ || !same_command(at, command)) {
            differs_ = true;
            at = command;
        }
    } else {
        differs_ = true;
        commands.resize(commands_used_);
        commands.push_back(command);
    }
    ++commands_used_;
}

void FrameList::close_open() {
    if (!has_open_) return;
    has_open_ = false;
    put_command(open_);
}

void FrameList::clear() {
    settle();
    commands_before_ = commands.size();
    uniforms_before_ = uniforms.size();
    vertices_before_ = vertices.size();
    indices_before_ = indices.size();
    requests_before_ = requests.size();
    keys_before_ = keys.size();
    width_before_ = target_width;
    height_before_ = target_height;
    commands_used_ = uniforms_used_ = vertices_used_ = indices_used_ = requests_used_ = 0;
    keys_used_ = 0;
    differs_ = false;
    submitted = 0;
}

void FrameList::settle() {
    close_open();
    if (commands.size() != commands_used_ || uniforms.size() != uniforms_used_ ||
        vertices.size() != vertices_used_ || indices.size() != indices_used_ ||
        requests.size() != requests_used_ || keys.size() != keys_used_)
        differs_ = true;
    commands.resize(commands_used_);
    uniforms.resize(uniforms_used_);
    vertices.resize(vertices_used_);
    indices.resize(indices_used_);
    requests.resize(requests_used_);
    keys.resize(keys_used_);
    // Later requests land beyond what is kept and count as differences.
    commands_before_ = uniforms_before_ = vertices_before_ = indices_before_ = requests_before_ = 0;
    keys_before_ = 0;
}

bool FrameList::finish_unchanged() {
    close_open();
    const bool unchanged = !differs_ && commands_used_ == commands_before_ &&
                           uniforms_used_ == uniforms_before_ && vertices_used_ == vertices_before_ &&
                           indices_used_ == indices_before_ && requests_used_ == requests_before_ &&
                           keys_used_ == keys_before_ &&
                           target_width == width_before_ &&
                           target_height == height_before_;
    settle();
    return unchanged;
}

void FrameList::record_clear(Color8 color, const Camera& camera) {
    close_open();
    Command command;
    command.kind = CommandKind::clear;
    command.clear_color = color;
    command.camera = camera;
    command.uniform_offset = static_cast<uint32_t>(uniforms_used_);
    command.vertex_offset = static_cast<uint32_t>(vertices_used_);
    command.index_offset = static_cast<uint32_t>(indices_used_);
    put_command(command);
}

uint32_t FrameList::open_for(const DrawBinding& binding, uint32_t vertex_count) {
    const float* values = binding.uniforms;
    const float* values_end = values + binding.uniform_count;
    const Scissor scissor = read_scissor(binding.scissor);
    const Command* last = has_open_ ? &open_ : nullptr;
    const bool merge =
        last && last->kind == CommandKind::draw && last->material == binding.material &&
        last->texture == binding.texture && last->texture_content == binding.texture_content &&
        last->scissor == scissor && last->camera == binding.camera &&
        last->uniform_count == binding.uniform_count &&
        last->vertex_count + vertex_count <= max_batch_vertices &&
        std::equal(values, values_end, uniforms.begin() + last->uniform_offset);
    if (!merge) {
        close_open();
        // Written in place: the open command is rewritten for every draw
        // that does not merge.
        Command& command = open_;
        command.kind = CommandKind::draw;
        command.clear_color = Color8{};
        command.material = static_cast<uint16_t>(binding.material);
        command.texture = static_cast<uint16_t>(binding.texture);
        command.texture_content = binding.texture_content;
        command.scissor = scissor;
        command.camera = binding.camera;
        command.uniform_offset = static_cast<uint32_t>(uniforms_used_);
        command.uniform_count = binding.uniform_count;
        command.vertex_offset = static_cast<uint32_t>(vertices_used_);
        command.vertex_count = 0;
        command.index_offset = static_cast<uint32_t>(indices_used_);
        command.index_count = 0;
        put(uniforms, uniforms_used_, uniforms_before_, values, binding.uniform_count);
        has_open_ = true;
    }
    return open_.vertex_count;
}

bool FrameList::record_draw(const DrawBinding& binding, const Vertex* new_vertices,
                            uint32_t vertex_count, const uint16_t* new_indices,
                            uint32_t index_count, const uint32_t* key, uint32_t key_words) {
    if (vertex_count == 0 || index_count == 0 || vertex_count > max_batch_vertices) return false;
    const uint32_t first_vertex = open_for(binding, vertex_count);
    const auto base = static_cast<uint16_t>(first_vertex);
    put(vertices, vertices_used_, vertices_before_, new_vertices, vertex_count);
    if (base == 0) {
        put(indices, indices_used_, indices_before_, new_indices, index_count);
    } else {
        // Rebased onto the command's earlier vertices, in bounded pieces.
        uint16_t rebased[96];
        for (uint32_t done = 0; done < index_count;) {
            const uint32_t n = std::min<uint32_t>(96, index_count - done);
            for (uint32_t i = 0; i < n; ++i)
                rebased[i] = static_cast<uint16_t>(new_indices[done + i] + base);
            put(indices, indices_used_, indices_before_, rebased, n);
            done += n;
        }
    }
    open_.vertex_count += vertex_count;
    open_.index_count += index_count;
    if (!key) key_words = 0;
    put(keys, keys_used_, keys_before_, key, key_words);
    const Request request{vertex_count, index_count, first_vertex, key_words};
    put(requests, requests_used_, requests_before_, &request, 1);
    return true;
}

bool FrameList::repeat_draw(const DrawBinding& binding, const uint32_t* key, uint32_t key_words,
                            uint32_t vertex_count, uint32_t index_count) {
    // Only while every earlier request equals the previous frame's do this
    // frame's pools line up with its, request for request.
    if (differs_ || !key || key_words == 0 || requests_used_ >= requests_before_ ||
        vertex_count == 0 || index_count == 0 || vertex_count > max_batch_vertices ||
        vertices_used_ + vertex_count > vertices_before_ ||
        indices_used_ + index_count > indices_before_ || keys_used_ + key_words > keys_before_)
        return false;
    const Request& then = requests[requests_used_];
    if (then.vertex_count != vertex_count || then.index_count != index_count ||
        then.key_words != key_words ||
        !same_bytes(keys.data() + keys_used_, key, key_words * sizeof(uint32_t)))
        return false;
    // Merging or not, the binding goes through the same path as a recorded
    // draw; the indices stand only if they are raised by as much as then.
    if (open_for(binding, vertex_count) != then.first_vertex) return false;
    vertices_used_ += vertex_count;
    indices_used_ += index_count;
    keys_used_ += key_words;
    ++requests_used_;
    open_.vertex_count += vertex_count;
    open_.index_count += index_count;
    return true;
}

bool FrameList::pending_use_of(int texture) const {
    for (size_t i = submitted; i < commands_used_; ++i)
        if (commands[i].kind == CommandKind::draw && commands[i].texture == texture) return true;
    return has_open_ && open_.kind == CommandKind::draw && open_.texture == texture;
}

}  // namespace shell
