// The loupe: a layered, topmost tool window that never takes the focus,
// made on the first pick and kept, hidden, until the process ends.
#pragma once

namespace desktop {

// Creates the window, its memory DC and DIB section when they do not exist
// yet, then shows the window without activating it. Nothing is shown or
// kept when the window cannot be created; the next call tries again.
void show_loupe_window();

}  // namespace desktop
