// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What `vok` sets up in its process before it parses anything.

#include <string>
#include <vector>

namespace vok::cli {

// Write errors come back as errors instead of signals: a closed pipe (so that the run can end
// quietly) and a file size limit (so that a report cut short is removed and reported). Standard
// output and error carry bytes unchanged, with no line-end translation.
void PrepareProcess();

// The arguments after the program name, as UTF-8 bytes (on Windows taken from the wide command
// line, whatever the code page).
std::vector<std::string> CommandLineArguments(int Argc, char** Argv);

} // namespace vok::cli
