// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the commands over a log set share: the set as the request names it, the words for what
// was left out, and the answers that read every record at hand.

#include "request.h"
#include "run_result.h"
#include "standard_output.h"

#include "query/log_set.h"
#include "query/period.h"
#include "query/set_reading.h"
#include "query/set_summary.h"
#include "query/streamed_trend.h"
#include "query/table_format.h"

#include <optional>
#include <string>
#include <vector>

namespace vok::cli {

struct TOpenedSet {
    TLogSet Set;
    std::string Notes; // lines for standard error: files read once, reports left out
};

// The paths, names and machine rule of the set the request names.
TLogSetOptions SetOptionsOf(const TRequest& Request);
// The set the request names, or the failure that ends the command.
std::optional<TRunResult> OpenSet(const TRequest& Request, TOpenedSet& Opened);
TSetReadOptions SetReadOptionsOf(const TRequest& Request);
// The days of the request's period and the set it names, the set opened by Open; or the failure
// that ends the command, a period that cannot be told first.
using TSetOpener = std::optional<TRunResult> (*)(const TRequest&, TOpenedSet&);
std::optional<TRunResult> OpenSetOfPeriod(const TRequest& Request, TDateRange& Range,
                                          TOpenedSet& Opened, TSetOpener Open = OpenSet);

// Fails the command when every file was skipped: there is nothing to answer from.
std::optional<TRunResult> CheckSomeRead(const TOpenedSet& Opened,
                                        const std::vector<TSkippedFile>& Skipped);

// The notes, the files skipped with their reasons, then Status with how many files were read.
std::string SetStatusText(const TOpenedSet& Opened, const std::vector<TSkippedFile>& Skipped,
                          const std::string& Status);

// The set's paths as the report names them.
std::string SetLabel(const TRequest& Request);

// summary --context over a set, from the summary and the trend tally of one reading of it.
TRunResult WriteSetContextSummary(const TRequest& Request, const TOpenedSet& Opened,
                                  const TSetSummary& Streamed, const TSetTrend& Tally,
                                  const TTrendPeriod& Period, TStandardOutput& Out);
// A search row over a set: the record with the machine and file it came from.
const std::vector<std::string>& SetSearchColumns();
void WriteSetSearchRow(TStandardOutput& Out, const TTableWriter& Writer, std::string& Line,
                       const TSetFile& File, const TErrorRec& Rec);

// search --regex over a set, from its records loaded in time order.
TRunResult SearchSetByPattern(const TRequest& Request, const TDateRange& Range,
                              const TOpenedSet& Opened, TStandardOutput& Out);

} // namespace vok::cli
