// The software backend's framebuffer and what changed in it, for the window
// shell to present.
#pragma once

#include <cstdint>
#include <vector>

#include "shell/frame_damage.h"

namespace shell::soft {

// The framebuffer the drawing layer renders into while the software backend
// is active (RGBA8, rows top to bottom); null before the first frame is drawn.
const uint8_t* framebuffer_pixels(int* width, int* height);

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
};
void set_damage_check(bool on);
DamageCheck damage_check();

}  // namespace shell::soft
