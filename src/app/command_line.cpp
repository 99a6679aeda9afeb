#include "app/command_line.h"

#include <cctype>
#include <cstdio>
#include <string>
#include <string_view>

#include "color/color_state.h"
#include "text/color_text_parser.h"
#include "text/format_catalogue.h"
#include "text/value_text.h"
#include "text/version.h"

namespace {

constexpr int status_ok = 0;
constexpr int status_usage = 2;

void write(std::FILE* stream, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stream);
}

std::string usage_text() {
    std::string text =
        "usage: zedudoz                                 start the color picker\n"
        "       zedudoz convert [--format NAME] TEXT   print TEXT in every format\n"
        "       zedudoz --help | --version\n"
        "NAME (default RGBA, any case):";
    for (ColorFormat format : all_formats) {
        text += ' ';
        text += format_name(format);
    }
    text += '\n';
    return text;
}

int bad_usage(std::string_view reason) {
    write(stderr, "zedudoz: ");
    write(stderr, reason);
    write(stderr, "\n");
    write(stderr, usage_text());
    return status_usage;
}

// People type format names in any case; the catalogue itself is exact.
std::optional<ColorFormat> format_from_typed_name(std::string_view typed) {
    std::string upper(typed);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return format_from_name(upper);
}

int convert(ColorFormat format, std::string_view text) {
    ColorState color = ColorState::default_record();
    if (!apply_color_text(format, text, color)) {
        write(stderr, "zedudoz: cannot read '");
        write(stderr, text);
        write(stderr, "' as ");
        write(stderr, format_name(format));
        write(stderr, "\n");
        return status_usage;
    }
    std::string out;
    for (ColorFormat each : all_formats) {
        out += format_name(each);
        out += '\t';
        out += make_value_text(each, color);
        out += '\n';
    }
    const Rgba8 c = color.current_rgba8();
    out += "HEX-LABEL\t";
    out += make_hex_label(c.r, c.g, c.b, c.a);
    out += '\n';
    write(stdout, out);
    return status_ok;
}

// convert [--format NAME | --format=NAME] [--] TEXT
int run_convert(int argc, char** argv) {
    ColorFormat format = default_format;
    std::optional<std::string_view> text;
    bool options_done = false;
    for (int i = 2; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!options_done && arg == "--") {
            options_done = true;
        } else if (!options_done && (arg == "--format" || arg.starts_with("--format="))) {
            std::string_view name;
            if (arg == "--format") {
                if (i + 1 >= argc) return bad_usage("--format needs a format name");
                name = argv[++i];
            } else {
                name = arg.substr(std::string_view("--format=").size());
            }
            const std::optional<ColorFormat> named = format_from_typed_name(name);
            if (!named) return bad_usage("unknown format '" + std::string(name) + "'");
            format = *named;
        } else if (!options_done && arg.starts_with("--")) {
            return bad_usage("unknown option '" + std::string(arg) + "'");
        } else if (text) {
            return bad_usage("convert takes one TEXT (quote it)");
        } else {
            text = arg;
        }
    }
    if (!text) return bad_usage("convert needs a TEXT");
    return convert(format, *text);
}

}  // namespace

std::optional<int> run_command_line(int argc, char** argv) {
    if (argc <= 1) return std::nullopt;
    const std::string_view command = argv[1];
    if (command == "--help" || command == "-h") {
        write(stdout, usage_text());
        return status_ok;
    }
    if (command == "--version") {
        write(stdout, program_version);
        write(stdout, "\n");
        return status_ok;
    }
    if (command == "convert") return run_convert(argc, argv);
    return bad_usage("unknown command '" + std::string(command) + "'");
}
