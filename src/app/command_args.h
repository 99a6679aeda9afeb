// What the subcommands of the command line share: exit statuses, output,
// the usage complaint and a reader of options.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "color/color_format.h"

namespace cli {

inline constexpr int status_ok = 0;
inline constexpr int status_cancelled = 1;
inline constexpr int status_failed = 2;  // bad usage or input that does not read

void write(std::FILE* stream, std::string_view text);

// "zedudoz: REASON" and the usage on standard error; returns status_failed.
int bad_usage(std::string_view reason);

// "zedudoz: MESSAGE" on standard error; returns status_failed.
int fail(std::string_view message);
// "zedudoz: MESSAGE" on standard error, for a run that goes on.
void warn(std::string_view message);

// Format names typed in any case; the catalogue itself is exact.
std::optional<ColorFormat> format_from_typed_name(std::string_view typed);

// The words after the subcommand, read one at a time. After "--" every word
// is an operand.
struct Args {
    std::vector<std::string_view> words;
    std::size_t next = 0;
    bool options_done = false;

    bool empty() const { return next >= words.size(); }
    std::string_view take() { return words[next++]; }
    // Takes "--" and returns true; the words after it are operands.
    bool take_end_of_options(std::string_view word);
    bool is_option(std::string_view word) const {
        return !options_done && word.size() > 1 && word.starts_with("--");
    }
    // For "--name VALUE" or "--name=VALUE": the value, taking the next word
    // if needed. Nothing when `word` is another option; `missing` is set when
    // it is this option without a value.
    std::optional<std::string_view> value_of(std::string_view word, std::string_view name,
                                             bool& missing);
};

Args args_after(int argc, char** argv, int first);

}  // namespace cli
