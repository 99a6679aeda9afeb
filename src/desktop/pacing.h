// Frame pacing arithmetic shared by the backends.
#pragma once

#include <cstdint>

namespace desktop {

// Nanoseconds still to wait before the next frame may start, or -1 when the
// frame is already due (late frame, or a value that is not a number).
int64_t pacing_wait_ns(double refresh_rate, double frame_start, double now);

}  // namespace desktop
