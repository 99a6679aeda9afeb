// The rules of the value field's text entry that need no window: which
// characters can be typed, the byte limit, what a paste keeps, how Backspace
// removes a character and when a held Backspace repeats.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr std::size_t entry_byte_limit = 48;
inline constexpr double backspace_repeat_delay = 0.4;
inline constexpr double backspace_repeat_interval = 0.04;

// ASCII letters and digits, space, "#", "%", ",", "-" and ".".
bool is_entry_char(uint32_t code_point);

// Appends a typed character when it is allowed and the text is below the
// limit; a pending select-all makes it replace the whole text.
void type_entry_char(std::string& text, bool& select_all, uint32_t code_point);

// What a paste into the entry keeps: the trimmed text, only what follows its
// first "(", only allowed characters, at most entry_byte_limit of them.
std::string filter_pasted_entry(std::string_view clipboard);

// Removes the last character, a whole UTF-8 sequence when the text ends in one.
void erase_last_char(std::string& text);

enum class BackspaceAction : uint8_t { none, press, repeat };

// What Backspace does this frame; moves *repeat_at to the next repeat time.
BackspaceAction backspace_action(bool pressed, bool held, double now, double* repeat_at);
