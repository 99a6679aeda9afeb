/*
 * Reads subcommand words through a cursor that options and operands share, and reports problems on
 * standard error.
 */
#include "app/command_args.h"

#include <cctype>

#include "text/format_catalogue.h"

namespace cli {

void write(std::FILE* stream, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stream);
}

void warn(std::string_view message) {
    write(stderr, "zedudoz: ");
    write(stderr, message);
    write(stderr, "\n");
}

int fail(std::string_view message) {
    warn(message);
    return status_failed;
}

std::optional<ColorFormat> format_from_typed_name(std::string_view typed) {
    std::string upper(typed);
    // The cast matters: toupper is undefined for negative char values.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return format_from_name(upper);
}

bool Args::take_end_of_options(std::string_view word) {
    // Only the first \"--\" is consumed; a later one counts as an operand.
    if (options_done || word != "--") return false;
    options_done = true;
    return true;
}

std::optional<std::string_view> Args::value_of(std::string_view word, std::string_view name,
                                               bool& missing) {
    missing = false;
    if (options_done || !word.starts_with(name)) return std::nullopt;
    // For the name \"--format\", \"--format=HSB\" gives \"HSB\", \"--format=\" an empty value, and
    // \"--formats\" nothing, since \"s\" is left over.
    const std::string_view rest = word.substr(name.size());
    if (rest.starts_with("=")) return rest.substr(1);
    if (!rest.empty()) return std::nullopt;
    if (empty()) {
        missing = true;
        return std::nullopt;
    }
    return take();
}

Args args_after(int argc, char** argv, int first) {
    Args args;
    // The words are views into argv, which must outlive the result.
    for (int i = first; i < argc; ++i) args.words.emplace_back(argv[i]);
    return args;
}

}  // namespace cli
