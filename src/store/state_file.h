// The state file: the format name, "R, G, B, A", the keep-on-top flag and
// the dim flag, one per line.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "store/file_save.h"
#include "store/state_record.h"
#include "store/text_file.h"

// The record the text holds, or nothing when line 1 is no format name or
// line 2 no byte color. A missing A reads as 255; a flag is on only for "1".
std::optional<StateRecord> parse_state_text(std::string_view text);
std::string state_text(const StateRecord& record);

// Nothing when the file cannot be read or is invalid; `read` (when given)
// tells why it could not be read.
std::optional<StateRecord> load_state(const std::filesystem::path& path, TextFileRead* read = nullptr);
// Replaces the whole file (an unreadable one is set aside first).
FileSave save_state(const std::filesystem::path& path, const StateRecord& record);

// Whether this frame's record is due to be written: it differs from the one
// last written, and neither a screen pick nor a left-button hold is running
// (a drag is saved once, when it ends).
bool state_needs_write(const StateRecord& current, const StateRecord& saved, bool picking,
                       bool left_button_held);
