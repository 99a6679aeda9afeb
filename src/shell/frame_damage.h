// Where a frame differs from the one before it: the framebuffer pixels that
// the requests not common to both frames may touch, so that only those are
// drawn again. Plain code over frame lists, tested without a display.
#pragma once

#include <cstdint>
#include <vector>

#include "shell/frame_list.h"

namespace shell {

// Framebuffer pixels x0 <= x < x1, y0 <= y < y1, origin top-left.
struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x0 >= x1 || y0 >= y1; }
    bool operator==(const PixelRect&) const = default;
};

// The smallest rectangle holding both (an empty one adds nothing), and the
// pixels common to both (empty when they do not meet). union_into grows
// `into` to hold a non-empty `box` and leaves it as it is for an empty one.
PixelRect bounding(const PixelRect& a, const PixelRect& b);
void union_into(PixelRect& into, const PixelRect& box);
PixelRect intersection(const PixelRect& a, const PixelRect& b);

// One clear, or one drawing request, of a settled frame list.
struct FrameItem {
    uint32_t command = 0;
    uint32_t vertex_offset = 0, vertex_count = 0;  // in the list's pools
    uint32_t index_offset = 0, index_count = 0;
    uint32_t first_vertex = 0;  // within the command: the request's indices are raised by it
    uint64_t hash = 0;          // of everything that decides the item's pixels
    PixelRect box;              // the pixels it may change
};

// The items of a settled list, in drawing order, with their boxes in the
// list's target.
void frame_items(const FrameList& frame, std::vector<FrameItem>* items);

// How a backend's damage is merged: at most `limit` rectangles, and what
// drawing one more rectangle costs it beyond its pixels (a pass over the
// frame's commands), counted in pixels.
inline constexpr int max_damage_rects = 8;
struct DamageMerge {
    int limit = max_damage_rects;
    int64_t pass_pixels = 4096;
};

// The pixels where `after` may put other values than `before` did: the boxes
// of the items that do not appear in both, in the same order, merged as
// `merge` says (overlaps allowed). Both lists draw into the same target; a
// pixel outside the result has the same value after both.
void changed_region(const FrameList& before, const std::vector<FrameItem>& before_items,
                    const FrameList& after, const std::vector<FrameItem>& after_items,
                    std::vector<PixelRect>* rects, const DamageMerge& merge = {});

// Merges boxes into at most merge.limit rectangles covering them all,
// joining two where drawing their bounding box costs little more than both.
void merge_rects(std::vector<PixelRect>* rects, const DamageMerge& merge);

}  // namespace shell
