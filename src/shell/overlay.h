// The picker's overlay: borderless full-screen windows of our own, one per
// display, that show a still image of the whole desktop 1:1 with a small
// picture (the loupe) over it. Used where no client may read the screen
// (Wayland): the still image stands in for the live screen while a pick
// runs, and the overlay's pointer stands in for the desktop's.
//
// Coordinates are pixels of the image. The image covers the displays'
// bounding box; each display shows the part of the image at its bounds,
// scaled by image width / box width (the outputs' scale).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "shell/image.h"

namespace shell {

struct OverlayPoint {
    int32_t x = 0;
    int32_t y = 0;
};

struct OverlayRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// The displays' bounding box in the window system's logical pixels (where
// the screenshot must reach), or an empty rectangle without displays.
OverlayRect desktop_bounds();

// Opens the overlay over every display with `image` (RGBA, the whole
// desktop); replaces an open one. False when no window could be made.
bool open_overlay(const Image& image);
void close_overlay();
bool overlay_open();

// Each display's part of the image.
std::vector<OverlayRect> overlay_displays();
// The image pixel under the pointer, or nothing before the pointer was
// first seen over the overlay.
std::optional<OverlayPoint> overlay_pointer();
// Counts the pointer motions over the overlay, so a caller can tell a real
// move from its own idea of where the pointer is.
uint64_t overlay_motion_count();
// Takes (reads and clears) the left press caught on the overlay since the
// last call, at the image pixel where it happened.
std::optional<OverlayPoint> take_overlay_click();

// Waits up to `seconds` for an event of the overlay's windows (returns at
// once when one is waiting), for a caller without a main window and frame
// loop of its own (zedudoz pick), which then pumps them (pump_events).
// Without any window it only sleeps.
void wait_for_overlay_events(double seconds);

// Shows the image with `bgra` (width x height, premultiplied B, G, R, A,
// top-down) over it, its top-left corner at `position`.
void present_overlay(const std::vector<uint8_t>& bgra, int32_t width, int32_t height,
                     OverlayPoint position);

}  // namespace shell
