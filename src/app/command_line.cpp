/*
 * Turns the first word of the command line into an action. Help and version are answered here, and
 * other words are looked up in one table that holds the function to run. The usage text is built
 * from the same table, so an entry added there is both dispatched and listed. Bad usage ends in
 * one function that prints the reason, then the usage, and returns the failure status for the
 * caller to pass on.
 */
#include "app/command_line.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "app/command_args.h"
#include "app/commands.h"
#include "store/program_paths.h"
#include "text/format_catalogue.h"
#include "text/version.h"

namespace {

struct Subcommand {
    std::string_view name;
    std::string_view usage;  // what follows "zedudoz NAME"; a line per form
    int (*run)(cli::Args args);
};

constexpr Subcommand subcommands[] = {
    {"convert", "[--format NAME] [--to NAME]... [--css] [TEXT | -]", run_convert},
    {"pick", "[--format NAME] [--copy] [--no-loupe]", run_pick},
    {"palette", "export [--format gpl|css|hex|json] [FILE | -]\nimport FILE [--replace]",
     run_palette},
};

std::string usage_text() {
    std::string text = "usage: zedudoz                  start the color picker\n";
    for (const Subcommand& command : subcommands) {
        std::string_view forms = command.usage;
        // One output line per form, so palette gives two. Without a further newline find returns
        // npos, which min cuts to the length left; the second min stops end + 1 from running past
        // the end after the last form.
        while (!forms.empty()) {
            const std::size_t end = std::min(forms.find('\n'), forms.size());
            text += "       zedudoz ";
            text += command.name;
            text += ' ';
            text += forms.substr(0, end);
            text += '\n';
            forms.remove_prefix(std::min(end + 1, forms.size()));
        }
    }
    text +=
        "       zedudoz --help | --version\n"
        "NAME (default RGBA, any case):";
    for (ColorFormat format : all_formats) {
        text += ' ';
        text += format_name(format);
    }
    text += '\n';
    return text;
}

}  // namespace

namespace cli {

int bad_usage(std::string_view reason) {
    fail(reason);
    write(stderr, usage_text());
    return status_failed;
}

}  // namespace cli

std::optional<int> run_command_line(int argc, char** argv) {
    // argv[1] is read only past this check, since without arguments it is a null pointer or
    // absent.
    if (argc <= 1) return std::nullopt;
    const std::string_view command = argv[1];
    if (command == "--help" || command == "-h") {
        cli::write(stdout, usage_text());
        cli::write(stdout, state_folder_text(find_state_folder()));
        return cli::status_ok;
    }
    if (command == "--version") {
        cli::write(stdout, program_version);
        cli::write(stdout, "\n");
        return cli::status_ok;
    }
    for (const Subcommand& subcommand : subcommands) {
        if (command == subcommand.name) return subcommand.run(cli::args_after(argc, argv, 2));
    }
    return cli::bad_usage("unknown command '" + std::string(command) + "'");
}
