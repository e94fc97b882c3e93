// The requests a command line can make instead of a run: --help (-h, /?) and --version.
#pragma once

#include <string_view>
#include <vector>

#include "context/context.h"

// The text that answers a command line made of a request alone, or an empty view: any other
// command line, the empty one and a request beside other words included, is a run.
std::string_view RequestedText(const std::vector<std::string_view>& args);

// Writes the text to standard output with CR LF line ends, as every console line; returns the
// exit status: 0, or the console's write failure reported on standard error.
int ShowRequestedText(std::string_view text, ConsoleSink& out, ConsoleSink& err);
