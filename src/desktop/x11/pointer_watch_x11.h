// The pointer motion watch behind cursor_in_main_window, shared with the
// frame pacing: the sleep between frames watches the watch's connection, so
// an idle frame needs no system call of its own to learn that nothing moved.
#pragma once

namespace desktop::x11 {

// The descriptor to watch while sleeping, or -1 when there is none.
int pointer_watch_descriptor();
// Reports a sleep that watched the descriptor from its start to its end.
void pointer_watch_slept(bool readable);

}  // namespace desktop::x11
