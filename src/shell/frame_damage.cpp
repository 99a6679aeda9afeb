#include "shell/frame_damage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace shell {

PixelRect bounding(const PixelRect& a, const PixelRect& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1),
            std::max(a.y1, b.y1)};
}

PixelRect intersection(const PixelRect& a, const PixelRect& b) {
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1),
            std::min(a.y1, b.y1)};
}

void union_into(PixelRect& into, const PixelRect& box) {
    if (box.empty()) return;
    into = bounding(into, box);
}

namespace {

// Far enough to find the next common item after a few requests were added,
// removed or changed; a miss only costs a larger region.
constexpr size_t lookahead = 48;
// More boxes than this are merged into their bounding box at once.
constexpr size_t max_boxes = 64;

struct Hasher {
    uint64_t h = 0xcbf29ce484222325ull;
    void word(uint32_t w) { h = (h ^ w) * 0x100000001b3ull; }
    // Eight bytes a step: the steps wait on each other, so fewer of them.
    void bytes(const void* data, size_t size) {
        const auto* p = static_cast<const uint8_t*>(data);
        size_t i = 0;
        for (; i + 8 <= size; i += 8) {
            uint64_t w;
            std::memcpy(&w, p + i, 8);
            h = (h ^ w) * 0x100000001b3ull;
        }
        for (; i < size; ++i) word(p[i]);
    }
};

int64_t area(const PixelRect& r) {
    return r.empty() ? 0 : int64_t{r.x1 - r.x0} * (r.y1 - r.y0);
}

// The pixels a draw's vertices may cover, as the rasteriser maps them
// (through the camera to window coordinates, top-left origin), with a pixel
// to spare for the snapping of vertices; non-finite vertices draw nothing.
PixelRect vertex_box(const Vertex* vertices, uint32_t count, const Camera& camera, int width,
                     int height) {
    const float half_w = static_cast<float>(width) * 0.5f;
    const float half_h = static_cast<float>(height) * 0.5f;
    float min_x = INFINITY, min_y = INFINITY, max_x = -INFINITY, max_y = -INFINITY;
    for (uint32_t i = 0; i < count; ++i) {
        const float ndc_x = vertices[i].x * camera.scale_x + camera.offset_x;
        const float ndc_y = vertices[i].y * camera.scale_y + camera.offset_y;
        const float px = ndc_x * half_w + half_w;
        const float py = static_cast<float>(height) - (ndc_y * half_h + half_h);
        if (!std::isfinite(px) || !std::isfinite(py)) continue;
        min_x = std::min(min_x, px), max_x = std::max(max_x, px);
        min_y = std::min(min_y, py), max_y = std::max(max_y, py);
    }
    if (!(min_x <= max_x) || !(min_y <= max_y)) return {};
    const auto pixel = [](float v, int limit) {
        return static_cast<int>(std::clamp(v, -1.0f, static_cast<float>(limit) + 1.0f));
    };
    return intersection({pixel(std::floor(min_x) - 1, width), pixel(std::floor(min_y) - 1, height),
                         pixel(std::ceil(max_x) + 1, width), pixel(std::ceil(max_y) + 1, height)},
                        {0, 0, width, height});
}

void hash_binding(Hasher& hash, const FrameList& frame, const Command& command) {
    hash.word(static_cast<uint32_t>(command.material));
    hash.word(static_cast<uint32_t>(command.texture));
    hash.bytes(&command.texture_content, sizeof command.texture_content);
    const Scissor& s = command.scissor;
    const uint32_t scissor[5] = {s.enabled, static_cast<uint32_t>(s.x), static_cast<uint32_t>(s.y),
                                 static_cast<uint32_t>(s.w), static_cast<uint32_t>(s.h)};
    hash.bytes(scissor, sizeof scissor);
    hash.bytes(&command.camera, sizeof command.camera);
    hash.bytes(frame.uniforms.data() + command.uniform_offset,
               command.uniform_count * sizeof(float));
}

// Whether two draw commands bind the same material, uniform values,
// texture content, scissor and camera.
bool same_binding(const FrameList& a, const Command& ca, const FrameList& b, const Command& cb) {
    return ca.material == cb.material && ca.texture == cb.texture &&
           ca.texture_content == cb.texture_content && ca.scissor == cb.scissor &&
           ca.camera == cb.camera && ca.uniform_count == cb.uniform_count &&
           std::memcmp(a.uniforms.data() + ca.uniform_offset, b.uniforms.data() + cb.uniform_offset,
                       ca.uniform_count * sizeof(float)) == 0;
}

bool same_item(const FrameList& a, const FrameItem& ia, const FrameList& b, const FrameItem& ib) {
    if (ia.hash != ib.hash) return false;
    const Command& ca = a.commands[ia.command];
    const Command& cb = b.commands[ib.command];
    if (ca.kind != cb.kind) return false;
    if (ca.kind == CommandKind::clear) return ca.clear_color == cb.clear_color;
    if (ia.vertex_count != ib.vertex_count || ia.index_count != ib.index_count) return false;
    if (!same_binding(a, ca, b, cb)) return false;
    if (std::memcmp(a.vertices.data() + ia.vertex_offset, b.vertices.data() + ib.vertex_offset,
                    ia.vertex_count * sizeof(Vertex)) != 0)
        return false;
    const uint16_t* xa = a.indices.data() + ia.index_offset;
    const uint16_t* xb = b.indices.data() + ib.index_offset;
    for (uint32_t i = 0; i < ia.index_count; ++i)
        if (xa[i] - ia.first_vertex != xb[i] - ib.first_vertex) return false;
    return true;
}

}  // namespace

void frame_items(const FrameList& frame, std::vector<FrameItem>* items) {
    items->clear();
    const PixelRect target{0, 0, frame.target_width, frame.target_height};
    size_t request = 0;
    for (uint32_t c = 0; c < frame.commands.size(); ++c) {
        const Command& command = frame.commands[c];
        if (command.kind == CommandKind::clear) {
            FrameItem item;
            item.command = c;
            Hasher hash;
            hash.word(0xc1ea5u);
            hash.bytes(&command.clear_color, sizeof command.clear_color);
            item.hash = hash.h;
            item.box = target;  // a clear ignores the scissor
            items->push_back(item);
            continue;
        }
        Hasher binding;
        hash_binding(binding, frame, command);
        PixelRect limit = target;
        if (command.scissor.enabled) {
            const Scissor& s = command.scissor;
            const auto edge = [](int64_t v) {
                return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
            };
            limit = intersection(limit, {s.x, s.y, edge(int64_t{s.x} + s.w), edge(int64_t{s.y} + s.h)});
        }
        uint32_t vertex = 0, index = 0;
        while (vertex < command.vertex_count && request < frame.requests.size()) {
            const Request& r = frame.requests[request++];
            FrameItem item;
            item.command = c;
            item.vertex_offset = command.vertex_offset + vertex;
            item.vertex_count = r.vertex_count;
            item.index_offset = command.index_offset + index;
            item.index_count = r.index_count;
            item.first_vertex = vertex;
            Hasher hash = binding;
            hash.bytes(frame.vertices.data() + item.vertex_offset, r.vertex_count * sizeof(Vertex));
            const uint16_t* indices = frame.indices.data() + item.index_offset;
            for (uint32_t i = 0; i < r.index_count; ++i)
                hash.word(static_cast<uint32_t>(indices[i] - vertex));
            item.hash = hash.h;
            item.box = intersection(vertex_box(frame.vertices.data() + item.vertex_offset,
                                               r.vertex_count, command.camera, frame.target_width,
                                               frame.target_height),
                                    limit);
            items->push_back(item);
            vertex += r.vertex_count;
            index += r.index_count;
        }
    }
}

void changed_region(const FrameList& before, const std::vector<FrameItem>& before_items,
                    const FrameList& after, const std::vector<FrameItem>& after_items,
                    std::vector<PixelRect>* rects, const DamageMerge& merge) {
    rects->clear();
    const auto add = [rects](const FrameItem& item) {
        if (!item.box.empty()) rects->push_back(item.box);
    };
    // Any common subsequence will do: a pixel that no unmatched item touches
    // sees the same items in the same order in both frames. Greedy, with
    // the nearest resynchronisation on either side.
    size_t i = 0, j = 0;
    const size_t n = before_items.size(), m = after_items.size();
    while (i < n && j < m) {
        if (same_item(before, before_items[i], after, after_items[j])) {
            ++i, ++j;
            continue;
        }
        size_t skip_before = 0, skip_after = 0;
        for (size_t k = 1; k <= lookahead && (i + k < n || j + k < m); ++k) {
            if (i + k < n && same_item(before, before_items[i + k], after, after_items[j])) {
                skip_before = k;
                break;
            }
            if (j + k < m && same_item(before, before_items[i], after, after_items[j + k])) {
                skip_after = k;
                break;
            }
        }
        if (skip_before) {
            for (size_t k = 0; k < skip_before; ++k) add(before_items[i + k]);
            i += skip_before;
        } else if (skip_after) {
            for (size_t k = 0; k < skip_after; ++k) add(after_items[j + k]);
            j += skip_after;
        } else {
            add(before_items[i++]);
            add(after_items[j++]);
        }
    }
    for (; i < n; ++i) add(before_items[i]);
    for (; j < m; ++j) add(after_items[j]);
    merge_rects(rects, merge);
}

void merge_rects(std::vector<PixelRect>* rects, const DamageMerge& merge) {
    std::erase_if(*rects, [](const PixelRect& r) { return r.empty(); });
    std::vector<PixelRect>& r = *rects;
    if (r.size() > max_boxes) {
        PixelRect all;
        for (const PixelRect& box : r) all = bounding(all, box);
        r.assign(1, all);
        return;
    }
    // Join the first pair (in the order of the list) that is cheaper drawn
    // as one, until none is. After a join at `grown`, pairs that begin
    // before it were found apart and still are, but for those with `grown`
    // itself: they are looked at first, then the pairs from `grown` on.
    const auto joins = [&](size_t a, size_t b) {
        return area(bounding(r[a], r[b])) <= area(r[a]) + area(r[b]) + merge.pass_pixels;
    };
    size_t grown = 0;
    for (bool first = true;; first = false) {
        size_t a = r.size(), b = 0;
        for (size_t i = 0; !first && i < grown; ++i)
            if (joins(i, grown)) {
                a = i, b = grown;
                break;
            }
        for (size_t i = grown; a == r.size() && i < r.size(); ++i)
            for (size_t j = i + 1; j < r.size(); ++j)
                if (joins(i, j)) {
                    a = i, b = j;
                    break;
                }
        if (a == r.size()) break;
        r[a] = bounding(r[a], r[b]);
        r.erase(r.begin() + static_cast<std::ptrdiff_t>(b));
        grown = a;
    }
    // Then the pairs that waste the least (the first of equals), until few
    // enough are left. Each pair's waste is kept; a join changes only the
    // pairs of the rectangle grown. Rectangles keep their places, the ones
    // joined into another marked gone.
    const size_t limit = static_cast<size_t>(std::max(merge.limit, 1));
    if (r.size() <= limit) return;
    const size_t n = r.size();
    std::vector<int64_t> waste(n * n);
    const auto waste_of = [&](size_t a, size_t b) {
        return area(bounding(r[a], r[b])) - area(r[a]) - area(r[b]);
    };
    for (size_t a = 0; a < n; ++a)
        for (size_t b = a + 1; b < n; ++b) waste[a * n + b] = waste_of(a, b);
    std::vector<bool> gone(n, false);
    for (size_t left = n; left > limit; --left) {
        size_t best_a = 0, best_b = 1;
        int64_t best = INT64_MAX;
        for (size_t a = 0; a < n; ++a) {
            if (gone[a]) continue;
            for (size_t b = a + 1; b < n; ++b)
                if (!gone[b] && waste[a * n + b] < best) best = waste[a * n + b], best_a = a, best_b = b;
        }
        r[best_a] = bounding(r[best_a], r[best_b]);
        gone[best_b] = true;
        for (size_t k = 0; k < n; ++k) {
            if (gone[k] || k == best_a) continue;
            if (k < best_a)
                waste[k * n + best_a] = waste_of(k, best_a);
            else
                waste[best_a * n + k] = waste_of(best_a, k);
        }
    }
    size_t kept = 0;
    for (size_t k = 0; k < n; ++k)
        if (!gone[k]) r[kept++] = r[k];
    r.resize(kept);
}

}  // namespace shell
