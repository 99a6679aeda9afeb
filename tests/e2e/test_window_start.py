"""The start of the program beside a window manager that is itself starting,
restarting or stalled: the window shows, or after 10 s the program ends with
a message and a failure status; it never waits for ever.

openbox takes in the events that arrive while it starts and handles them only
when a later event wakes it, so a map request sent at that moment can stay
unanswered; an openbox that dies takes the requests it held with it."""

import concurrent.futures
import os
import signal
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

SHOW_DEADLINE = 10.0
# The program's own start (process, display, renderer) on a busy machine,
# beyond the deadline it keeps to.
START_ALLOWANCE = 15.0
GAVE_UP = "did not show within 10 s"
LANES = 8
STARTS = 200


def visible_window(env):
    return harness.find_windows(env, "--onlyvisible", "--name", harness.WINDOW_TITLE)


def start_once(x, program_dir, wm, index):
    """One start of the program. Even starts begin together with a new
    openbox; odd ones with the running openbox, which is then replaced while
    the program starts. Returns (outcome, openbox now running)."""
    env = x.env()
    if index % 2 == 0:
        harness.stop_process(wm)
        wm = harness.start_openbox(x)
    proc = subprocess.Popen([program_dir.exe], env=env, cwd=program_dir.path,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    if index % 2 == 1:
        time.sleep(0.01 * (index % 10))  # spreads the replacement over the start
        harness.stop_process(wm)
        wm = harness.start_openbox(x)
    started = time.monotonic()
    try:
        def ended_or_visible():
            if proc.poll() is not None:
                return "ended"
            return "visible" if visible_window(env) else None
        try:
            outcome = harness.wait_for(ended_or_visible, timeout=SHOW_DEADLINE + START_ALLOWANCE,
                                       what="the window or the program's end")
        except AssertionError:
            return f"start {index}: still running, its window unshown, after " \
                   f"{time.monotonic() - started:.0f} s", wm
        if outcome == "ended":
            err = proc.stderr.read().decode(errors="replace")
            if proc.returncode == 0 or GAVE_UP not in err:
                return f"start {index}: ended with status {proc.returncode}: {err.strip()}", wm
            return "gave up", wm
        return "shown", wm
    finally:
        harness.stop_process(proc)
        proc.stderr.close()


def run_lane(lane, starts):
    program_dir = harness.ProgramDir()
    try:
        with harness.XServer(width=800, height=600) as x:
            wm = harness.start_openbox(x)
            outcomes = []
            try:
                for index in range(lane, starts, LANES):
                    outcome, wm = start_once(x, program_dir, wm, index)
                    outcomes.append(outcome)
            finally:
                harness.stop_process(wm)
            return outcomes
    finally:
        program_dir.cleanup()


class StartBesideTheWindowManager(unittest.TestCase):
    def test_every_start_shows_its_window_or_ends_with_a_message(self):
        with concurrent.futures.ThreadPoolExecutor(LANES) as pool:
            lanes = list(pool.map(lambda lane: run_lane(lane, STARTS), range(LANES)))
        outcomes = [outcome for lane in lanes for outcome in lane]
        self.assertEqual(len(outcomes), STARTS)
        faults = [o for o in outcomes if o not in ("shown", "gave up")]
        self.assertEqual(faults, [], f"{len(faults)} of {STARTS} starts went wrong")
        # Giving up is allowed, but openbox answers well within the deadline
        # once it is asked again; most starts must show.
        self.assertGreater(outcomes.count("shown"), STARTS * 0.9)

    def test_a_stalled_window_manager_ends_the_start_with_a_message(self):
        program_dir = harness.ProgramDir()
        self.addCleanup(program_dir.cleanup)
        with harness.XServer() as x, harness.window_manager(x) as wm:
            # A stopped openbox still holds the screen's map requests and
            # answers none of them.
            wm.send_signal(signal.SIGSTOP)
            try:
                started = time.monotonic()
                proc = subprocess.Popen([program_dir.exe], env=x.env(), cwd=program_dir.path,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
                try:
                    harness.wait_for(lambda: proc.poll() is not None,
                                     timeout=SHOW_DEADLINE + START_ALLOWANCE,
                                     what="the program to give up")
                finally:
                    harness.stop_process(proc)
                elapsed = time.monotonic() - started
                err = proc.stderr.read().decode(errors="replace")
                proc.stderr.close()
                self.assertEqual(proc.returncode, 1, err)
                self.assertIn(GAVE_UP, err)
                self.assertGreaterEqual(elapsed, SHOW_DEADLINE)
                self.assertEqual(visible_window(x.env()), [])
            finally:
                wm.send_signal(signal.SIGCONT)


if __name__ == "__main__":
    unittest.main(verbosity=2)
