// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A log set's summary and trend tally from one reading of its files: what a trend ranked by the
// period's summary and a summary with its context need, each file read once.

#include "log_set.h"
#include "period.h"
#include "set_reading.h"
#include "set_summary.h"
#include "streamed_trend.h"

#include <optional>
#include <string>

namespace vok {

// What SummariseLogSet(Set, Range.FromDay, Range.ToDay, Options, Summary) and then
// TallyLogSet(Set, Period, PerMachine, Options, Trend, ...) over the files the summary read
// give, from one reading: the failure that ends the answer, or nullopt; Summary.Skipped names
// the files left out with KeepGoing. Throws TLoadCancelled when Stop is set.
std::optional<std::string> SummariseAndTallyLogSet(const TLogSet& Set, const TDateRange& Range,
                                                   const TTrendPeriod& Period, bool PerMachine,
                                                   const TSetReadOptions& Options,
                                                   TSetSummary& Summary, TSetTrend& Trend);

} // namespace vok
