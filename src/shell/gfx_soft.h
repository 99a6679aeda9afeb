// The software backend's framebuffer, for the window shell to present.
#pragma once

#include <cstdint>

namespace shell::soft {

// The framebuffer the drawing layer renders into while the software backend
// is active (RGBA8, rows top to bottom); null before the first frame is drawn.
const uint8_t* framebuffer_pixels(int* width, int* height);

}  // namespace shell::soft
