// zedudoz palette export [--format gpl|css|hex|json] [FILE | -]
// zedudoz palette import FILE [--replace]
#include <fstream>
#include <string>

#include "app/command_args.h"
#include "app/commands.h"
#include "store/palette_exchange.h"
#include "store/palette_file.h"
#include "store/palette_sync.h"
#include "store/program_paths.h"
#include "store/text_file.h"

namespace {

using cli::Args;

int export_to(Args& args) {
    PaletteExportFormat format = PaletteExportFormat::gpl;
    std::optional<std::string_view> file;
    while (!args.empty()) {
        const std::string_view word = args.take();
        bool missing = false;
        if (args.take_end_of_options(word)) continue;
        if (const auto name = args.value_of(word, "--format", missing)) {
            // A name is checked as soon as it is read, and a later --format overrides an earlier
            // one.
            const std::optional<PaletteExportFormat> named = palette_export_format_named(*name);
            if (!named) return cli::bad_usage("unknown palette format '" + std::string(*name) + "'");
            format = *named;
        } else if (missing) {
            return cli::bad_usage("--format needs gpl, css, hex or json");
        } else if (args.is_option(word)) {
            return cli::bad_usage("unknown option '" + std::string(word) + "'");
        } else if (file) {
            return cli::bad_usage("palette export takes one FILE");
        } else {
            file = word;
        }
    }
    // Loaded only once every argument has been accepted, so bad usage ends before the palette is
    // read or FILE is truncated.
    const Palette palette = load_palette(palette_file_in(find_state_folder()));
    const std::string text = export_palette(palette, format);
    if (!file || *file == "-") {
        cli::write(stdout, text);
        // Text may still sit in the stdout buffer, so a failed write can first show at the flush;
        // the status waits for it.
        return std::fflush(stdout) == 0 ? cli::status_ok : cli::fail("cannot write the output");
    }
    // Binary mode keeps the line ends just as export_palette made them, without translation on
    // Windows; trunc drops what the file held before.
    std::ofstream out{std::string(*file), std::ios::binary | std::ios::trunc};
    out << text;
    // Closing flushes the last buffered text, so the test has to come after it. A failed open,
    // write or close all leave the stream in a failed state, and one check covers them.
    out.close();
    if (!out) return cli::fail("cannot write '" + std::string(*file) + "'");
    return cli::status_ok;
}

int import_from(Args& args) {
    bool replace = false;
    std::optional<std::string_view> file;
    while (!args.empty()) {
        const std::string_view word = args.take();
        if (args.take_end_of_options(word)) continue;
        if (args.is_option(word) && word == "--replace") {
            replace = true;
        } else if (args.is_option(word)) {
            return cli::bad_usage("unknown option '" + std::string(word) + "'");
        } else if (file) {
            return cli::bad_usage("palette import takes one FILE");
        } else {
            file = word;
        }
    }
    // Unlike export, which falls back to standard output, import has no default and insists on a
    // FILE.
    if (!file) return cli::bad_usage("palette import needs a FILE");
    const std::string name(*file);
    const TextFileRead file_read = read_text_file(name);
    if (!file_read.ok()) return cli::fail("cannot read '" + name + "' as text");

    auto read = read_palette_colors(file_read.text);
    // The result holds either an error or the colors, and get_if gives null when it is not the
    // error. The message has the form name:line: reason, and returning here comes before any edit
    // of the palette.
    if (const auto* error = std::get_if<PaletteReadError>(&read)) {
        return cli::fail(name + ":" + std::to_string(error->line) + ": " + error->reason +
                         "; the palette is unchanged");
    }
    std::vector<PaletteColor> colors = std::move(std::get<std::vector<PaletteColor>>(read));
    // The count is taken before the cut, because the warning reports how many colors the file had.
    // From here on colors holds at most palette_slot_count entries.
    const std::size_t found = colors.size();
    if (found > palette_slot_count) {
        colors.resize(palette_slot_count);
        cli::warn(name + " has " + std::to_string(found) + " colors; the first " +
                  std::to_string(palette_slot_count) + " are imported");
    }

    // Under the lock, on the file as it is now: a window storing a color
    // at the same moment keeps it.
    PaletteImport result;
    const PaletteWrite write = edit_palette_file(
        find_state_folder().dir,
        [&](Palette& palette) {
            // The import result is kept outside the lambda because the count of placed colors is
            // needed after the edit. The lambda returns true when a color was placed, or with
            // --replace even if none was, so replacing by an empty list still counts as a change.
            result = import_palette_colors(palette, colors, replace);
            palette = result.palette;
            return result.placed > 0 || replace;
        },
        palette_lock_patience);
    // Tested before the placed count is looked at: after a busy lock or a failed write that count
    // would not describe what is on disk.
    if (write.status == PaletteWriteStatus::lock_busy || write.status == PaletteWriteStatus::failed) {
        return cli::fail(write.problem + "; the palette is unchanged");
    }
    // Compared with the list after the cut, not with the file's own count. With 5 colors and 3
    // empty slots it warns "only 3 of 5"; the status stays ok, since a partial import is still a
    // success.
    if (result.placed < colors.size()) {
        cli::warn("only " + std::to_string(result.placed) + " of " +
                  std::to_string(colors.size()) +
                  " colors fit in the empty slots (--replace makes room)");
    }
    return cli::status_ok;
}

}  // namespace

// The action word is taken off first, and the handlers get the same args by reference, so they see
// only the words after it.
int run_palette(Args args) {
    if (args.empty()) return cli::bad_usage("palette needs export or import");
    const std::string_view action = args.take();
    if (action == "export") return export_to(args);
    if (action == "import") return import_from(args);
    return cli::bad_usage("unknown palette action '" + std::string(action) + "'");
}
