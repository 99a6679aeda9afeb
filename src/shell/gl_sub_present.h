// Presenting parts of a GL window's back buffer without swapping it, where
// the GL library can: GLX_MESA_copy_sub_buffer, which Mesa's software drivers
// offer on X11. The back buffer then keeps the frame presented from it.
#pragma once

#include <vector>

#include "shell/frame_damage.h"

namespace shell {

struct SubBufferPresent {
    void* display = nullptr;     // Xlib Display*
    unsigned long drawable = 0;  // GLXDrawable
    void (*copy)(void* display, unsigned long drawable, int x, int y, int w, int h) = nullptr;
    bool available() const { return copy != nullptr; }
};

// For the GL context current on this thread: available only for a GLX
// context whose display offers the copy.
SubBufferPresent find_sub_buffer_present();

// Copies these pixels of the back buffer (origin top-left, a back buffer
// `height` rows high) to the window, with what lies between them.
void present_sub_buffer(const SubBufferPresent& present, const std::vector<PixelRect>& rects,
                        int height);

}  // namespace shell
