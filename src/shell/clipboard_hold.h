// Clipboard text that outlives the windows it was set from. A Wayland
// client's clipboard lasts only as long as its connection to the
// compositor, and the compositor takes a new selection only with the serial
// of an input event it gave that connection: so the text is set through the
// connection the overlay's windows use (zedudoz pick without a main
// window), which stays open after they close, and served from there until
// another client takes the clipboard. (On X11 another process can take a
// selection over: desktop/clipboard_keeper.h does that.)
#pragma once

#include <string>

namespace shell {

// Puts the text on the clipboard while the overlay's windows are open and
// keeps the Wayland connection after they close. False when there is no
// such connection or the text could not be set.
bool hold_clipboard_text(const std::string& utf8);
// Serves the held text until another client takes the clipboard or the
// process is asked to end, then lets the connection go. Returns at once
// when nothing is held.
void serve_held_clipboard();

}  // namespace shell
