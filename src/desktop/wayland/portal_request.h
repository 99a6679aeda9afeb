// One pick's request to xdg-desktop-portal over the session bus: a still
// screenshot of the whole desktop (Screenshot, non-interactive), and where
// that is refused or missing the desktop's own color picker (PickColor).
// Nothing here blocks: the frame loop polls the request once a frame.
#pragma once

#include <string>

namespace desktop::portal {

struct PortalResult {
    enum class Kind { pending, image, color, failed };
    Kind kind = Kind::pending;
    std::string image_path;  // image: the screenshot's file
    double red = 0, green = 0, blue = 0;  // color: sRGB, 0..1
    // failed: why, in words for a message, and whether the user said no.
    std::string failure;
    bool declined = false;
};

// Starts a request at `now` (the frame clock), closing one still open.
void start_request(double now);
// Advances the open request and returns where it stands; failed once it has
// run out of time, and for a request that was never started.
PortalResult poll_request(double now);
// Ends the open request; the portal is told to close it.
void cancel_request();

}  // namespace desktop::portal
