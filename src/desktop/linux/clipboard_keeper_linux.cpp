// Keeping zedudoz pick's clipboard text after the command has ended. On an X
// session a child with a connection of its own takes the selection over
// (clipboard_keeper_x11.cpp). On a Wayland session no other connection can:
// the compositor takes a selection only with the serial of an input event it
// gave the connection that sets it, and drops it when that connection goes.
// So before the pick the command forks: the child picks, prints, sets the
// clipboard from the overlay's connection and stays to serve it, while the
// process that was started waits for the child's status and ends with it.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "desktop/clipboard_keeper.h"
#include "desktop/linux/backends.h"
#include "shell/clipboard_hold.h"

namespace desktop {

namespace {

// The picking child's end of the pipe its status goes through; -1 where the
// command did not split.
struct KeeperChild {
    int report = -1;
};

KeeperChild g_child;

}  // namespace

KeeperSplit split_for_clipboard_keeper() {
    if (!wayland_session()) return {};
    int pipe_ends[2];
    // Without a split the copy still works until the command ends.
    if (pipe2(pipe_ends, O_CLOEXEC) != 0) return {};
    const pid_t starter = getpid();
    const pid_t child = fork();
    if (child < 0) {
        close(pipe_ends[0]);
        close(pipe_ends[1]);
        return {};
    }
    if (child == 0) {
        close(pipe_ends[0]);
        // Until it has reported, the pick ends with the command (a signal
        // that ends the command ends the pick too).
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != starter) _exit(1);
        g_child.report = pipe_ends[1];
        return {};
    }
    close(pipe_ends[1]);
    unsigned char status = 0;
    ssize_t n = 0;
    do {
        n = read(pipe_ends[0], &status, 1);
    } while (n < 0 && errno == EINTR);
    close(pipe_ends[0]);
    KeeperSplit split{true, std::nullopt};
    if (n == 1) {
        split.status = status;
    } else {
        // It ended before it reported: its own status, if it gave one.
        int wait_status = 0;
        if (waitpid(child, &wait_status, 0) == child && WIFEXITED(wait_status))
            split.status = WEXITSTATUS(wait_status);
    }
    return split;
}

// After a split the overlay may still be an X11 window (SDL_VIDEODRIVER=x11
// under XWayland): then the X11 keeper takes the text over.
bool keep_clipboard_text(const std::string& utf8) {
    return (g_child.report >= 0 && shell::hold_clipboard_text(utf8)) ||
           x11::keep_clipboard_text(utf8);
}

void end_clipboard_keeper_command(int status) {
    if (g_child.report < 0) return;
    std::fflush(stdout);
    std::fflush(stderr);
    // Off the command's output (a caller reading it sees it end), out of its
    // terminal's session, and no longer ended with it.
    const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null >= 0) {
        for (int fd = 0; fd <= 2; ++fd) dup2(null, fd);
        close(null);
    }
    setsid();
    prctl(PR_SET_PDEATHSIG, 0);
    // The starter may be gone already (a signal ended it).
    signal(SIGPIPE, SIG_IGN);
    const unsigned char byte = static_cast<unsigned char>(status);
    while (write(g_child.report, &byte, 1) < 0 && errno == EINTR) {
    }
    close(g_child.report);
    g_child.report = -1;
    shell::serve_held_clipboard();
}

}  // namespace desktop
