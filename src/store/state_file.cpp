/*
 * Turns the saved settings into four lines of text and back: the format's name, the color, then
 * two flags. The first two lines must parse or there is no record at all, while the flags fall
 * back to 0. load_state and save_state put file access around these two conversions, and
 * state_needs_write tells the caller when a save is due.
 */
#include "store/state_file.h"

#include <vector>

#include "store/byte_color.h"
#include "store/text_file.h"
#include "store/text_lines.h"
#include "text/format_catalogue.h"

namespace {

uint8_t flag_line(const std::vector<std::string_view>& lines, size_t index) {
    // An absent line counts as 0, like one with other text, so a file of two lines still loads.
    return index < lines.size() && trim_white_space(lines[index]) == "1" ? 1 : 0;
}

}  // namespace

std::optional<StateRecord> parse_state_text(std::string_view text) {
    const std::vector<std::string_view> lines = split_lines(text, 4);
    if (lines.empty()) return std::nullopt;
    const std::optional<ColorFormat> format = format_from_name(trim_white_space(lines[0]));
    if (!format) return std::nullopt;
    if (lines.size() < 2) return std::nullopt;
    const std::optional<ByteColor> color = parse_byte_color(lines[1]);
    if (!color) return std::nullopt;
    StateRecord record;
    record.always_on_top = flag_line(lines, 2);
    record.dim_outside_range = flag_line(lines, 3);
    record.format = static_cast<uint8_t>(*format);
    record.r = color->r;
    record.g = color->g;
    record.b = color->b;
    record.a = color->a.value_or(255);
    return record;
}

std::string state_text(const StateRecord& record) {
    std::string text{format_name(static_cast<ColorFormat>(record.format))};
    // The order of the lines must match parse_state_text, which goes by position.
    text += '\n';
    text += std::to_string(record.r) + ", " + std::to_string(record.g) + ", " + std::to_string(record.b) +
            ", " + std::to_string(record.a) + "\n";
    text += record.always_on_top ? "1\n" : "0\n";
    text += record.dim_outside_range ? "1\n" : "0\n";
    return text;
}

std::optional<StateRecord> load_state(const std::filesystem::path& path, TextFileRead* read) {
    TextFileRead result = read_text_file(path);
    std::optional<StateRecord> record;
    // No record after a good read means the text itself was unusable; through read the caller can
    // tell that from an unreadable file.
    if (result.ok()) record = parse_state_text(result.text);
    if (read) *read = std::move(result);
    return record;
}

FileSave save_state(const std::filesystem::path& path, const StateRecord& record) {
    return save_file(path, state_text(record));
}

bool state_needs_write(const StateRecord& current, const StateRecord& saved, bool picking,
                       bool left_button_held) {
    // Holding back loses nothing: while current and saved differ, a later call finds the write due
    // once picking has ended and the button is up.
    return current != saved && !picking && !left_button_held;
}
