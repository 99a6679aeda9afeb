// The picker's low-level mouse hook: while active it swallows left presses
// and releases anywhere on the screen and records where the press was.
#pragma once

namespace desktop {

// Sets the active flag and installs the hook; a refused hook leaves left
// clicks reaching the windows below.
void install_click_hook();
// Clears the active flag and removes the hook, if one is installed.
void remove_click_hook();

}  // namespace desktop
