// The window hit test's regions as the window shell's hit areas.
#pragma once

#include "desktop/window_hit_test.h"
#include "shell/window.h"

namespace desktop {

shell::HitArea to_shell_hit_area(HitRegion region);

}  // namespace desktop
