// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The commands over a log set: several files and folders read as one.

#include "request.h"
#include "run_result.h"
#include "standard_output.h"

#include "query/set_summary.h"

#include <string>
#include <vector>

namespace vok::cli {

// Whether the request names a set rather than one file: more than one FILE, a folder, or an
// option that only a set takes.
bool IsSetRequest(const TRequest& Request);

// The rows of a set's summary as `vok summary` over the set prints them, the machines named by
// MachineNames: the status line that goes with them.
std::string WriteSetSummaryRows(const TRequest& Request, const TSetSummary& Summary,
                                const std::vector<std::string>& MachineNames, TStandardOutput& Out);

TRunResult RunSetSummary(const TRequest& Request, TStandardOutput& Out);
TRunResult RunSetSearch(const TRequest& Request, TStandardOutput& Out);
TRunResult RunSetReport(const TRequest& Request, TStandardOutput& Out);
TRunResult RunSetTrend(const TRequest& Request, TStandardOutput& Out);

// `vok summary --follow` and `vok search --follow` over a set: as over one file
// (follow_commands.h), every file of the set followed, and files that come, go or are renamed in
// its folders too.
TRunResult FollowSetSummary(const TRequest& Request, TStandardOutput& Out);
TRunResult FollowSetSearch(const TRequest& Request, TStandardOutput& Out);

} // namespace vok::cli
