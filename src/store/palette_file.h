// The palette's file: one line per slot, "R, G, B, A" or "-" when empty.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "store/palette.h"

// Slot k takes line k when it holds a valid byte color (A 255 when it gives
// three numbers); every other slot is empty. Lines past the last slot are
// ignored.
Palette parse_palette_text(std::string_view text);
std::string palette_text(const Palette& palette);

// An unreadable file gives an empty palette.
void load_palette(Palette& palette, const std::filesystem::path& path);
// Replaces the whole file; returns whether it was written.
bool save_palette(const Palette& palette, const std::filesystem::path& path);
