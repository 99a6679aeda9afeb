// Text on the clipboard from a process that is about to end, kept there
// after it has: on X11 handed to the clipboard manager when one runs, or
// else served by a small child process until another client takes the
// clipboard; on Windows the clipboard itself keeps it.
#pragma once

#include <string>

namespace desktop {

// Returns once the text is on the clipboard (false when it could not be
// put there).
bool keep_clipboard_text(const std::string& utf8);

}  // namespace desktop
