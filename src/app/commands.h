// The subcommands of the command line, each given the words after its name.
#pragma once

#include "app/command_args.h"

int run_convert(cli::Args args);
int run_palette(cli::Args args);
int run_pick(cli::Args args);
