/*
 * Keeps the palette as text, where a line's position says which slot it belongs to. load_palette
 * reads the file without a lock. Changes go through edit_palette_file, which holds the folder's
 * lock from before it reads the file until after it has taken the new stamp, so copies that use
 * the lock cannot undo each other's slots. change_palette_file is that same routine with a small
 * edit function.
 */
#include "store/palette_file.h"

#include <optional>

#include "store/byte_color.h"
#include "store/file_save.h"
#include "store/folder_lock.h"
#include "store/text_lines.h"

Palette parse_palette_text(std::string_view text) {
    Palette palette;
    const std::vector<std::string_view> lines = split_lines(text, palette.slots.size());
    for (size_t k = 0; k < lines.size(); ++k) {
        const std::optional<ByteColor> color = parse_byte_color(lines[k]);
        // A line that is no color leaves its slot empty and does not shift the ones after it.
        if (!color) continue;
        palette.slots[k] = PaletteSlot{true, color->r, color->g, color->b, color->a.value_or(255)};
    }
    return palette;
}

std::string palette_text(const Palette& palette) {
    std::string text;
    text.reserve(palette.slots.size() * 18);
    for (const PaletteSlot& slot : palette.slots) {
        if (!slot.filled) {
            text += "-\n";
            continue;
        }
        text += std::to_string(slot.r) + ", " + std::to_string(slot.g) + ", " +
                std::to_string(slot.b) + ", " + std::to_string(slot.a) + "\n";
    }
    return text;
}

Palette load_palette(const std::filesystem::path& path, TextFileRead* read) {
    TextFileRead result = read_text_file(path);
    // Has to come before the move below, which takes result.text away.
    const Palette palette = result.ok() ? parse_palette_text(result.text) : Palette{};
    if (read) *read = std::move(result);
    return palette;
}

bool PaletteChanges::any() const {
    for (const std::optional<PaletteSlot>& slot : slots) {
        // A change that empties a slot counts too: what matters is that an entry is present, not
        // whether its slot is filled.
        if (slot) return true;
    }
    return false;
}

PaletteWrite edit_palette_file(const std::filesystem::path& folder, const std::function<bool(Palette&)>& edit,
                               double lock_wait_seconds) {
    // Starts out as failed, so an early return for a failure has only the problem to fill in.
    PaletteWrite write;
    const std::filesystem::path path = folder / "palette.txt";
    if (const std::error_code error = make_private_directory(folder)) {
        write.problem = write_problem_text(path, WriteOutcome{false, false, error});
        return write;
    }
    bool busy = false;
    std::error_code lock_error;
    std::optional<FolderLock> lock = FolderLock::take(folder, lock_wait_seconds, &busy, &lock_error);
    if (!lock) {
        write.status = busy ? PaletteWriteStatus::lock_busy : PaletteWriteStatus::failed;
        write.problem = busy ? lock_busy_text() : write_problem_text(path, WriteOutcome{false, false, lock_error});
        return write;
    }
    // Read after the lock is held; an earlier reading could miss another copy's change and write
    // the old slots back.
    const TextFileRead current = read_text_file(path);
    Palette palette = current.ok() ? parse_palette_text(current.text) : Palette{};
    if (!edit(palette)) {
        write.status = PaletteWriteStatus::unchanged;
        write.palette = palette;
        write.stamp = file_stamp(path);
        return write;
    }
    const FileSave save = save_file_over(path, current, palette_text(palette));
    // Passed on before the check for success, so the caller learns of a file set aside even when
    // the save then failed.
    write.set_aside = save.set_aside;
    if (!save.written) {
        write.problem = save.problem;
        return write;
    }
    write.status = PaletteWriteStatus::written;
    write.palette = palette;
    // Taken while the lock is still held, so another copy that honors it cannot have rewritten the
    // file in between.
    write.stamp = file_stamp(path);
    return write;
}

PaletteWrite change_palette_file(const std::filesystem::path& folder, const PaletteChanges& changes,
                                 double lock_wait_seconds) {
    return edit_palette_file(
        folder,
        [&changes](Palette& palette) {
            for (size_t k = 0; k < palette.slots.size(); ++k) {
                if (changes.slots[k]) palette.slots[k] = *changes.slots[k];
            }
            return true;
        },
        lock_wait_seconds);
}
