// SPDX-License-Identifier: GPL-3.0-or-later
// vok: the ERRORS log analysis from scripts, servers and scheduled jobs.

#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/process.h"
#include "cli/standard_output.h"

int main(int Argc, char** Argv) {
    vok::cli::PrepareProcess();
    const vok::cli::TCommandLine CommandLine =
        vok::cli::ParseCommandLine(vok::cli::CommandLineArguments(Argc, Argv));
    vok::cli::TStandardOutput Out;
    return vok::cli::FinishRun(vok::cli::Run(CommandLine, Out));
}
