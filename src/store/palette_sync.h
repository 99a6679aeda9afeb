// One window's side of a palette file that several running copies share:
// each change goes to the file as a change of its slot alone, a change that
// cannot get the lock waits (the window never does), and a file that
// another copy rewrote is read again.
#pragma once

#include <filesystem>
#include <limits>
#include <string>

#include "store/palette.h"
#include "store/palette_file.h"
#include "store/text_file.h"

// How often the file is looked at (its stamp only) for another copy's
// changes, and pending changes offered to the lock again.
inline constexpr double palette_check_interval = 0.25;
// How long changes may wait for the lock before the window says so.
inline constexpr double palette_lock_patience = 2.0;

struct PaletteSync {
    std::filesystem::path folder;
    bool writes_enabled = true;
    PaletteChanges pending;  // changed here, not yet in the file
    bool retry_pending = false;  // offered again at each check (the lock was busy)
    FileStamp stamp;  // the file as last read or written here
    double next_check = 0;
    double busy_since = std::numeric_limits<double>::quiet_NaN();
    std::string problem;  // the last write's failure; empty once one succeeds
    std::string notice;   // an unreadable file found at start, or set aside since
};

// Reads the file into `shown` (empty when it cannot be read) and starts
// watching it.
void start_palette_sync(PaletteSync& sync, Palette& shown, const std::filesystem::path& folder,
                        bool writes_enabled);
// `shown` already holds the slot's new value; it goes to the file now, or
// as soon as the lock can be had.
void palette_slot_changed(PaletteSync& sync, Palette& shown, int slot, double now);
// Writes the changes a failed write left behind, when there are any: a
// save of the other file just worked, so this one may too.
void retry_failed_palette_write(PaletteSync& sync, Palette& shown, double now);
// Once a frame: at most every palette_check_interval seconds, writes what
// waits for the lock, or reads the file again when another copy changed it.
void palette_sync_step(PaletteSync& sync, Palette& shown, double now);
