/*
 * Keeps the palette a window shows in step with the shared file. start_palette_sync comes first
 * and resets the state; after that a changed slot is noted as pending and written at once, while
 * palette_sync_step retries a busy lock and picks up a changed file. Pending slots are cleared
 * after a save, and a reload lays them over what it read, so a change still waiting is not lost
 * from view.
 */
#include "store/palette_sync.h"

#include <cmath>

#include "store/file_save.h"

namespace {

Palette with_pending(Palette palette, const PaletteChanges& pending) {
    for (size_t k = 0; k < palette.slots.size(); ++k) {
        if (pending.slots[k]) palette.slots[k] = *pending.slots[k];
    }
    return palette;
}

void write_pending(PaletteSync& sync, Palette& shown, double now) {
    const PaletteWrite write = change_palette_file(sync.folder, sync.pending, 0);
    if (write.set_aside) sync.notice = set_aside_text(sync.folder / "palette.txt", *write.set_aside);
    switch (write.status) {
        case PaletteWriteStatus::written:
        case PaletteWriteStatus::unchanged:
            sync.pending = {};
            sync.retry_pending = false;
            sync.busy_since = std::numeric_limits<double>::quiet_NaN();
            sync.problem.clear();
            // Remembering the stamp of this write keeps the next check from reading it back as a
            // change from elsewhere.
            sync.stamp = write.stamp;
            // Another copy's slots come along with the file.
            shown = write.palette;
            break;
        case PaletteWriteStatus::lock_busy:
            sync.retry_pending = true;
            // The first busy try sets the start and later ones leave it, so the wait adds up: busy
            // since 10.0, the problem shows from 12.0 on.
            if (std::isnan(sync.busy_since)) sync.busy_since = now;
            if (now - sync.busy_since >= palette_lock_patience) sync.problem = write.problem;
            break;
        case PaletteWriteStatus::failed:
            // Kept in memory and written with the next change.
            sync.retry_pending = false;
            sync.busy_since = std::numeric_limits<double>::quiet_NaN();
            sync.problem = write.problem;
            break;
    }
}

void reload_if_changed(PaletteSync& sync, Palette& shown) {
    const std::filesystem::path path = sync.folder / "palette.txt";
    const FileStamp stamp = file_stamp(path);
    if (stamp == sync.stamp) return;
    // Taken before the file is read: a rewrite in between then differs from this stamp and is
    // caught at the next check.
    sync.stamp = stamp;
    TextFileRead read;
    const Palette loaded = load_palette(path, &read);
    // A file that cannot be read now says nothing about the slots: keep them.
    if (read.ok() || read.status == ReadStatus::missing) shown = with_pending(loaded, sync.pending);
}

}  // namespace

void start_palette_sync(PaletteSync& sync, Palette& shown, const std::filesystem::path& folder,
                        bool writes_enabled) {
    sync = PaletteSync{};
    sync.folder = folder;
    sync.writes_enabled = writes_enabled;
    const std::filesystem::path path = folder / "palette.txt";
    sync.stamp = file_stamp(path);
    TextFileRead read;
    shown = load_palette(path, &read);
    if (read.bad()) sync.notice = unreadable_text(path, read);
}

void palette_slot_changed(PaletteSync& sync, Palette& shown, int slot, double now) {
    if (slot < 0 || slot >= palette_slot_count) return;
    if (!sync.writes_enabled) return;
    // Must come before the write, which on success replaces shown with the file's palette; a slot
    // not noted here would be lost.
    sync.pending.slots[static_cast<size_t>(slot)] = shown.slots[static_cast<size_t>(slot)];
    write_pending(sync, shown, now);
}

void retry_failed_palette_write(PaletteSync& sync, Palette& shown, double now) {
    if (sync.writes_enabled && !sync.problem.empty() && sync.pending.any()) write_pending(sync, shown, now);
}

void palette_sync_step(PaletteSync& sync, Palette& shown, double now) {
    if (now < sync.next_check) return;
    sync.next_check = now + palette_check_interval;
    if (sync.retry_pending) {
        write_pending(sync, shown, now);
        // If the lock is still busy, go on and look at the file, so other copies' changes show
        // while ours wait.
        if (!sync.retry_pending) return;
    }
    reload_if_changed(sync, shown);
}
