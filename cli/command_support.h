// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the commands share: loading the file, the period's bounds, ending the output.

#include "request.h"
#include "run_result.h"
#include "standard_output.h"

#include "log/error_list.h"
#include "log/loader.h"
#include "log/summary.h"
#include "query/detail_query.h"
#include "query/detail_search.h"
#include "query/pattern_matcher.h"
#include "query/period.h"
#include "query/streamed_search.h"
#include "query/streamed_trend.h"
#include "query/summary_rows.h"
#include "query/trend.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vok::cli {

// The day bounds of the period, or nullopt when --from lies after --to.
std::optional<TDateRange> ResolvePeriod(const TPeriodChoice& Period);

// How a command takes its file: a log it follows is live (shared with its writer, up to its last
// complete line), and its reading stops once an interruption is asked for.
TLoadMode LoadModeOf(const TRequest& Request);
const std::atomic<bool>* StopFlagOf(const TRequest& Request);

// Loads File into Errors; the failure's message (the loader's, byte for byte, then for a file
// that another program is writing a line that says so, or the wording of query/file_messages.h
// for a load that ended in an error) or nullopt. A stopped load throws
// TLoadCancelled.
std::optional<std::string> LoadLog(const std::string& File, TErrorList& Errors,
                                   TLoadMode Mode = TLoadMode::Snapshot,
                                   const std::atomic<bool>* Stop = nullptr);

// What every command does first: the period's bounds into Range and the file into Errors, taken
// as LoadModeOf says. The failure that ends the command, or nullopt.
std::optional<TRunResult> LoadForPeriod(const TRequest& Request, TErrorList& Errors,
                                        TDateRange& Range);

// The summary of a period and the rows of it that the options show, as the window has them.
struct TShownSummary {
    std::shared_ptr<const void> Texts; // what the rows view, when not a loaded list
    TSummaryList Summary;
    std::int64_t Total = 0;
    std::string FirstDate;
    std::string LastDate;
    std::vector<std::size_t> Shown;
};

// The table of a streamed summary, its rows chosen as Rows says.
TShownSummary ShownSummaryOf(TFileSummary&& Summary, const TSummaryOptions& Rows);

// The same table straight from the request's file, read once in constant memory: the failure
// that ends the command (the loader's message, byte for byte), or nullopt with Table filled.
std::optional<TRunResult> SummariseForPeriod(const TRequest& Request, TShownSummary& Table);
// The same over the period's bounds already resolved, the file taken as LoadModeOf says.
std::optional<TRunResult> SummariseFile(const TRequest& Request, const TDateRange& Range,
                                        TShownSummary& Table);
// The summary table (the rows Rows shows) and the trend tally of Period from one reading of the
// request's file in constant memory, taken as LoadModeOf says: the failure that ends the command,
// or nullopt with Table and Trend filled (Table's rows view texts Trend holds).
std::optional<TRunResult> TallyFile(const TRequest& Request, const TTrendPeriod& Period,
                                    const TSummaryOptions& Rows, TShownSummary& Table,
                                    TFileTrend& Trend);

// SearchDetails over the request's file, read in constant memory: Show takes the rows to print
// (only once the whole file has proved valid), Found the counts. With Followed, the file is read
// as a live log and Followed gets where to follow it on from. The failure that ends the command,
// or nullopt.
std::optional<TRunResult> SearchForPeriod(const TRequest& Request, TDetailResult& Found,
                                          const TShowRows& Show, TFollowedLog* Followed = nullptr);
// The same over the period's bounds already resolved.
std::optional<TRunResult> SearchFile(const TRequest& Request, const TDateRange& Range,
                                     TDetailResult& Found, const TShowRows& Show,
                                     TFollowedLog* Followed = nullptr);
// The same with the request's pattern, compiled, in place of its keyword. A pattern too complex
// for a record ends the command with the message that names it (Found.TooComplexAt set).
std::optional<TRunResult> SearchFile(const TRequest& Request, const TDateRange& Range,
                                     const TPatternMatcher& Pattern, TDetailResult& Found,
                                     const TShowRows& Show, TFollowedLog* Followed = nullptr);
// The period of Request with its own first and last day, for trends and context: past N days end
// today, --from and --to are its sides, a side left out is open. Range is what LoadForPeriod gave.
TTrendPeriod TrendPeriodOf(const TRequest& Request, const TDateRange& Range);

// What `vok report` says when the table it would write has no row: Total is the period's records.
std::string NothingToReportText(std::int64_t Total);

// The query of `vok search --regex`, and the failure that ends the command when its answer is
// not Found: a bad pattern is a usage error, one too complex to match a failure.
TDetailQuery PatternQueryOf(const TRequest& Request);
std::optional<TRunResult> PatternSearchFailure(const TDetailAnswer& Answer);

// Flushes Out and ends the run: Done with Status when everything reached the reader, quietly when
// the reader went away, Failed with the system's reason otherwise.
TRunResult FinishOutput(TStandardOutput& Out, std::string Status);

// The request's pattern compiled, and how a record's description is to be tested: Pattern stays
// empty, and Kind a keyword's, when there is no pattern or an empty one (no filter, as an empty
// keyword). A pattern that does not compile ends the command (the arguments' check caught it
// already; kept for safety).
std::optional<TRunResult> CompileRequestPattern(const TRequest& Request,
                                                std::optional<TPatternMatcher>& Pattern,
                                                TTextFilterKind& Kind);

} // namespace vok::cli
