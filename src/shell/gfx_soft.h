// The software backend's framebuffer and what changed in it, for the window
// shell to present.
#pragma once

#include <cstdint>
#include <vector>

#include "shell/frame_damage.h"
#include "shell/raster.h"

namespace shell::soft {

// The framebuffer the drawing layer renders into while the software backend
// is active (rows top to bottom, packed): the lent memory or the backend's
// own RGBA pixels; no pixels before the first frame is drawn.
const Target& framebuffer();

// Memory for the framebuffer (the window surface's pixels): frames of
// `width` x `height` are drawn into it, in `order`, rows packed, until it is
// lent again; null takes it back. It must stay valid until then. Memory the
// framebuffer did not hold before starts black and gets the next frame
// whole; `fresh` says the memory is new even at the same address.
void lend_framebuffer(uint8_t* pixels, int width, int height, PixelOrder order, bool fresh);

// What the last finished frame changed: the whole framebuffer, or only the
// pixels in these rectangles (none when it changed nothing).
struct Damage {
    bool whole = true;
    std::vector<PixelRect> rects;
};
const Damage& last_damage();

// The damage check: each frame is also drawn in full into a second
// framebuffer and the two are compared (a debugging aid; it doubles the
// work). The first difference is reported on the error stream.
struct DamageCheck {
    uint64_t frames = 0;     // frames compared
    uint64_t limited = 0;    // of them, those drawn only where they changed
    uint64_t differing = 0;  // of them, those that differed
    // Of the frames drawn in part, those that left out draws under an
    // opaque draw somewhere (the software backend only).
    uint64_t occluded = 0;
};
void set_damage_check(bool on);
DamageCheck damage_check();

}  // namespace shell::soft
