// Text on the clipboard from a process that is about to end, kept there
// after it has: on X11 handed to the clipboard manager when one runs, or
// else served by a small child process until another client takes the
// clipboard; on a Wayland session, where the clipboard lasts only as long as
// the connection that set it, by the process that picked, which stays
// behind while the command ends; on Windows the clipboard itself keeps it.
#pragma once

#include <optional>
#include <string>

namespace desktop {

// Where the picking process must stay behind to keep the clipboard (a
// Wayland session), the command splits in two before it picks. The process
// that was started only waits: `starter` is true and `status` what the
// other one reported (nothing when it ended without a word), to end with.
// The other one, and every process where no split is needed, gets `starter`
// false and goes on.
struct KeeperSplit {
    bool starter = false;
    std::optional<int> status;
};
KeeperSplit split_for_clipboard_keeper();

// Returns once the text is on the clipboard (false when it could not be
// put there). After a split it is called while the pick's windows are still
// open.
bool keep_clipboard_text(const std::string& utf8);

// The end of a command that may have split: its output is complete and the
// command ends with `status`. After a split the process that picked tells
// the one that was started, leaves the command's output and terminal, and
// keeps serving the clipboard until another client takes it; otherwise it
// returns at once.
void end_clipboard_keeper_command(int status);

}  // namespace desktop
