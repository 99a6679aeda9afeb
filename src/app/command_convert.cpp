// zedudoz convert [--format NAME] [--to NAME]... [--css] [TEXT | -]
#include <cctype>
#include <iostream>
#include <string>

#include "app/command_args.h"
#include "app/commands.h"
#include "color/color_state.h"
#include "text/color_text_parser.h"
#include "text/css_color.h"
#include "text/css_text.h"
#include "text/format_catalogue.h"
#include "text/value_text.h"

namespace {

using cli::Args;

constexpr std::string_view hex_label_name = "HEX-LABEL";

// One line of the output: a format's value text, or the hex label.
struct OutputLine {
    std::string_view name;
    std::optional<ColorFormat> format;  // nothing for the hex label
};

struct ConvertOptions {
    std::optional<ColorFormat> format;  // read in these terms; CSS when absent
    std::vector<OutputLine> to;         // every line when empty
    bool css = false;
    std::optional<std::string_view> text;  // standard input when absent
};

std::optional<OutputLine> output_line_named(std::string_view typed) {
    if (const std::optional<ColorFormat> format = cli::format_from_typed_name(typed)) {
        return OutputLine{format_name(*format), format};
    }
    std::string upper(typed);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper == hex_label_name) return OutputLine{hex_label_name, std::nullopt};
    return std::nullopt;
}

// The lines a run prints: those named by --to, or all of them (with --css,
// all that have a CSS form).
std::vector<OutputLine> lines_to_print(const ConvertOptions& options) {
    if (!options.to.empty()) return options.to;
    std::vector<OutputLine> lines;
    const ColorState probe = ColorState::default_record();
    for (ColorFormat format : all_formats) {
        if (!options.css || make_css_text(format, probe)) {
            lines.push_back({format_name(format), format});
        }
    }
    if (!options.css) lines.push_back({hex_label_name, std::nullopt});
    return lines;
}

// Reads the text into `color`; on failure returns the complaint.
std::optional<std::string> read_color(const ConvertOptions& options, std::string_view text,
                                      ColorState& color) {
    const std::string quoted = "cannot read '" + std::string(text) + "' as ";
    if (options.format) {
        if (apply_color_text(*options.format, text, color)) return std::nullopt;
        return quoted + std::string(format_name(*options.format));
    }
    // A CSS function name decides the space; a malformed call is an error
    // rather than a stray reading of its numbers as RGBA.
    if (const std::optional<ParsedColor> css = parse_css_color(text)) {
        color.set_rgb(css->r, css->g, css->b);
        color.alpha = css->alpha;
        return std::nullopt;
    }
    if (names_css_function(text)) return quoted + "CSS";
    if (apply_color_text(default_format, text, color)) return std::nullopt;
    return quoted + "CSS or " + std::string(format_name(default_format));
}

std::string converted_text(const ConvertOptions& options, const std::vector<OutputLine>& lines,
                           const ColorState& color) {
    const bool names = options.to.size() != 1;
    std::string out;
    for (const OutputLine& line : lines) {
        if (names) {
            out += line.name;
            out += '\t';
        }
        if (!line.format) {
            const Rgba8 c = color.current_rgba8();
            out += make_hex_label(c.r, c.g, c.b, c.a);
        } else if (options.css) {
            out += *make_css_text(*line.format, color);
        } else {
            out += make_value_text(*line.format, color);
        }
        out += '\n';
    }
    return out;
}

// One text: its lines on standard output, or the complaint on standard error.
bool convert_one(const ConvertOptions& options, const std::vector<OutputLine>& lines,
                 std::string_view text, bool separate) {
    ColorState color = ColorState::default_record();
    if (const std::optional<std::string> complaint = read_color(options, text, color)) {
        cli::fail(*complaint);
        return false;
    }
    if (separate) cli::write(stdout, "\n");
    cli::write(stdout, converted_text(options, lines, color));
    return true;
}

// One color per line; blank lines are skipped. A line that does not read is
// reported and the rest still converted.
int convert_lines(const ConvertOptions& options, const std::vector<OutputLine>& lines) {
    // Results of several lines each are set apart by an empty line.
    const bool blocks = lines.size() > 1;
    bool all_read = true;
    bool first = true;
    std::string line;
    while (std::getline(std::cin, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        const bool done = convert_one(options, lines, line, blocks && !first);
        all_read = all_read && done;
        first = first && !done;
    }
    return all_read ? cli::status_ok : cli::status_failed;
}

std::optional<int> parse_options(Args& args, ConvertOptions& options) {
    while (!args.empty()) {
        const std::string_view word = args.take();
        if (args.take_end_of_options(word)) continue;
        bool missing_format = false;
        bool missing_to = false;
        if (const auto name = args.value_of(word, "--format", missing_format)) {
            options.format = cli::format_from_typed_name(*name);
            if (!options.format) return cli::bad_usage("unknown format '" + std::string(*name) + "'");
        } else if (const auto to = args.value_of(word, "--to", missing_to)) {
            const std::optional<OutputLine> line = output_line_named(*to);
            if (!line) return cli::bad_usage("unknown format '" + std::string(*to) + "'");
            options.to.push_back(*line);
        } else if (missing_format || missing_to) {
            return cli::bad_usage(std::string(word) + " needs a format name");
        } else if (args.is_option(word) && word == "--css") {
            options.css = true;
        } else if (args.is_option(word)) {
            return cli::bad_usage("unknown option '" + std::string(word) + "'");
        } else if (options.text) {
            return cli::bad_usage("convert takes one TEXT (quote it)");
        } else {
            options.text = word;
        }
    }
    if (options.css) {
        const ColorState probe = ColorState::default_record();
        for (const OutputLine& line : options.to) {
            if (!line.format || !make_css_text(*line.format, probe)) {
                return cli::bad_usage(std::string(line.name) + " has no CSS form");
            }
        }
    }
    return std::nullopt;
}

}  // namespace

int run_convert(Args args) {
    ConvertOptions options;
    if (const std::optional<int> status = parse_options(args, options)) return *status;
    const std::vector<OutputLine> lines = lines_to_print(options);
    if (!options.text || *options.text == "-") return convert_lines(options, lines);
    return convert_one(options, lines, *options.text, false) ? cli::status_ok
                                                             : cli::status_failed;
}
