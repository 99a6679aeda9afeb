// The palette's file: one line per slot, "R, G, B, A" or "-" when empty.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "store/palette.h"
#include "store/text_file.h"

// Slot k takes line k when it holds a valid byte color (A 255 when it gives
// three numbers); every other slot is empty. Lines past the last slot are
// neither read nor split.
Palette parse_palette_text(std::string_view text);
std::string palette_text(const Palette& palette);

// An unreadable file gives an empty palette; `read` (when given) tells why.
Palette load_palette(const std::filesystem::path& path, TextFileRead* read = nullptr);

// Slots to give new values in the palette file; the others stay as the
// file has them, whoever wrote them.
struct PaletteChanges {
    std::array<std::optional<PaletteSlot>, palette_slot_count> slots{};
    bool any() const;
};

enum class PaletteWriteStatus { written, unchanged, lock_busy, failed };

struct PaletteWrite {
    PaletteWriteStatus status = PaletteWriteStatus::failed;
    Palette palette;   // the file's palette after the change, when written
    FileStamp stamp;   // the written file's stamp
    std::string problem;  // why not, for the failed-save sign
    std::optional<std::filesystem::path> set_aside;  // an unreadable old file kept under this name
};

// Changes palette.txt in `folder` as one step against every other running
// copy: under the folder's lock (waiting up to `lock_wait_seconds`, 0 for a
// single try), reads the file as it is now, lets `edit` change that palette
// (it returns false to write nothing: status unchanged) and replaces the
// file atomically. A file that exists but cannot be read is set aside
// first, never written over.
PaletteWrite edit_palette_file(const std::filesystem::path& folder, const std::function<bool(Palette&)>& edit,
                               double lock_wait_seconds);
// The same, changing only the given slots.
PaletteWrite change_palette_file(const std::filesystem::path& folder, const PaletteChanges& changes,
                                 double lock_wait_seconds);
