// Which pixels a frame's draws write opaque whatever lies under them, so
// that a frame drawn only where it changed can leave out the draws before
// them there (the clear under the color area, say). Plain code over frame
// lists, tested without a display.
#pragma once

#include <cstdint>
#include <vector>

#include "shell/frame_damage.h"
#include "shell/frame_list.h"

namespace shell {

// What the backend knows of a command's pixels beyond its geometry.
struct CommandFill {
    enum Kind : uint8_t {
        unknown,  // a material whose colors are not understood here
        plain,    // the default material with blending: texture times color
        shape,    // the shape shader with blending
    } kind = unknown;
    bool texture_opaque = false;  // every texel of the bound texture has alpha 255
};

// A rectangle of pixels that one command writes opaque, over any pixels.
struct Occluder {
    uint32_t command = 0;
    PixelRect interior;
};

// The parts of an item that are certain to be written opaque: a clear's
// whole box; for an upright quad (two triangles over four corners) of
// opaque color and texture, its pixels a pixel away from its edges, and for
// a shape its core (shape_core) as well. Up to two rectangles (the two
// bands of a rounded shape), none when nothing is certain. Within the
// item's box, so within its scissor.
int opaque_interiors(const FrameList& frame, const FrameItem& item, const CommandFill& fill,
                     PixelRect out[2]);

// The occluders of a settled list's items, by the fill of each command;
// interiors under min_pixels pixels are left out (they save less than the
// extra passes over the commands cost).
void frame_occluders(const FrameList& frame, const std::vector<FrameItem>& items,
                     const std::vector<CommandFill>& fills, int64_t min_pixels,
                     std::vector<Occluder>* occluders);

// `rect` minus `hole`: up to four rectangles, none overlapping; returns
// how many.
int subtract(const PixelRect& rect, const PixelRect& hole, PixelRect out[4]);

// The damage rectangles as pieces that do not overlap, so that no pixel is
// drawn twice: each rectangle minus the pieces of the ones before it, where
// they overlap by at least min_overlap pixels (a smaller overlap saves less
// than the extra passes over the commands that its pieces cost). Covers
// exactly the pixels the rectangles cover. A rectangle whose pieces would
// bring the count past max_pieces is kept whole instead.
inline constexpr int max_pieces = 32;
void separate_rects(const std::vector<PixelRect>& rects, int64_t min_overlap,
                    std::vector<PixelRect>* pieces);

// Commands [begin, end) drawn with only the pixels of `rect` written.
struct DrawPart {
    PixelRect rect;
    uint32_t begin = 0, end = 0;
};

// The draws that give a damage rectangle's pixels the values of all
// `command_count` commands drawn in order, leaving out of each occluder's
// interior the commands before it: the rectangle minus the interior gets
// those, then the whole rectangle the occluder and the commands after it.
// Parts are appended in the order they must be drawn; at most max_parts
// for one rectangle.
inline constexpr int max_parts = 24;
void plan_parts(const PixelRect& rect, uint32_t command_count, const std::vector<Occluder>& occluders,
                int64_t min_pixels, std::vector<DrawPart>* parts);

}  // namespace shell
