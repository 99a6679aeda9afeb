// Starting and ending the picker's desktop side: the click hook and the
// loupe window.
#include "desktop/picker.h"
#include "desktop/win32/click_hook.h"
#include "desktop/win32/loupe_window.h"

namespace desktop {

// The screen is read directly: a pick is live from its start.
PickProgress pick_progress() { return {}; }

void start_screen_pick() {
    install_click_hook();
    show_loupe_window();
}

void stop_screen_pick() { remove_click_hook(); }

}  // namespace desktop
