// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The commands of `vok`. Each reads its request, writes its answer to Out and returns how it
// ended; none prints to standard error itself, except one that follows a log, which tells there
// what happens while it runs (follow_commands.h).

#include "command_line.h"
#include "request.h"
#include "run_result.h"
#include "standard_output.h"

namespace vok::cli {

TRunResult RunSummary(const TRequest& Request, TStandardOutput& Out);
TRunResult RunSearch(const TRequest& Request, TStandardOutput& Out);
TRunResult RunReport(const TRequest& Request, TStandardOutput& Out);
TRunResult RunTrend(const TRequest& Request, TStandardOutput& Out);
TRunResult RunHealth(const TRequest& Request, TStandardOutput& Out);

// Help, version, a usage error or one of the commands, with every failure caught into the result.
TRunResult Run(const TCommandLine& CommandLine, TStandardOutput& Out);

// Writes the result's message to standard error (the usage after a usage error) and gives the
// exit code: 0 done or output closed, 1 failed, 2 bad usage.
int FinishRun(const TRunResult& Result);

} // namespace vok::cli
