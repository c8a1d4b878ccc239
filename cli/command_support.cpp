// SPDX-License-Identifier: GPL-3.0-or-later
#include "command_support.h"

#include "interruption.h"

#include "log/streamed_summary.h"
#include "query/file_messages.h"
#include "query/open_refusal_texts.h"
#include "query/pattern_texts.h"

namespace vok::cli {

namespace {

// The loader's message, and for a log that another program is writing a second line that says so
// and how to read it all the same.
std::string OpenFailureText(const std::string& File, std::string Message, TOpenRefusal Refusal) {
    // Only this refusal adds a line; any other returns the loader's message unchanged.
    if (Refusal == TOpenRefusal::WrittenByAnother) {
        Message += '\n';
        Message += WrittenByAnotherText(File, "--follow reads it while it is written");
    }
    return Message;
}

} // namespace

// Asks for today's day number anew on each call. A caller that needs the same bounds throughout a
// run resolves them once and hands the range to SummariseFile or SearchFile.
std::optional<TDateRange> ResolvePeriod(const TPeriodChoice& Period) {
    return RangeOf(Period, TodayDayNumber());
}

TLoadMode LoadModeOf(const TRequest& Request) {
    return Request.Follow ? TLoadMode::Live : TLoadMode::Snapshot;
}

// Null for a request that does not follow, so its reading has no flag to watch. It hangs on the
// same Follow setting as LoadModeOf, which keeps live reading and stopping together. The caller
// does not own the flag.
const std::atomic<bool>* StopFlagOf(const TRequest& Request) {
    return Request.Follow ? &InterruptionFlag() : nullptr;
}

std::optional<std::string> LoadLog(const std::string& File, TErrorList& Errors, TLoadMode Mode,
                                   const std::atomic<bool>* Stop) {
    std::string Message;
    TOpenRefusal Refusal = TOpenRefusal::None;
    try {
        if (LoadErrorsFile(File, Errors, Message, {}, Stop, Mode, &Refusal))
            return std::nullopt;
    } catch (const TLoadCancelled&) {
        // Passes a stop on to the caller. This handler stands before the general one, which turns
        // a std::exception into a failure message, so that a stop is not reported as a file that
        // could not be read.
        throw;
    } catch (const std::exception& Error) {
        // A read error, too little memory, a file too large: each in its own words.
        return LoadFailureText(File, Error);
    }
    return OpenFailureText(File, std::move(Message), Refusal);
}

// The period is resolved before the file is touched, so --from after --to fails at once, without a
// long load.
std::optional<TRunResult> LoadForPeriod(const TRequest& Request, TErrorList& Errors,
                                        TDateRange& Range) {
    const std::optional<TDateRange> Resolved = ResolvePeriod(Request.Period);
    if (!Resolved)
        return TRunResult::Failed(InvalidRangeMessage);
    // Set ahead of the load, so Range holds the bounds even when the load then fails; after an
    // invalid period it is unchanged.
    Range = *Resolved;
    if (std::optional<std::string> Failure =
            LoadLog(Request.File, Errors, LoadModeOf(Request), StopFlagOf(Request)))
        return TRunResult::Failed(std::move(*Failure));
    return std::nullopt;
}

std::optional<TRunResult> SummariseForPeriod(const TRequest& Request, TShownSummary& Table) {
    const std::optional<TDateRange> Range = ResolvePeriod(Request.Period);
    if (!Range)
        return TRunResult::Failed(InvalidRangeMessage);
    return SummariseFile(Request, *Range, Table);
}

// Reads into a local summary and assigns Table only at the end, so a failure or a stop leaves the
// caller's Table as it was.
std::optional<TRunResult> SummariseFile(const TRequest& Request, const TDateRange& Range,
                                        TShownSummary& Table) {
    TFileSummary Summary;
    std::string Message;
    TOpenRefusal Refusal = TOpenRefusal::None;
    try {
        if (!SummariseErrorsFile(Request.File, Range.FromDay, Range.ToDay, Summary, Message,
                                 StopFlagOf(Request), LoadModeOf(Request), &Refusal))
            return TRunResult::Failed(OpenFailureText(Request.File, std::move(Message), Refusal));
    } catch (const TLoadCancelled&) {
        throw;
    } catch (const std::exception& Error) {
        return TRunResult::Failed(LoadFailureText(Request.File, Error));
    }
    Table = ShownSummaryOf(std::move(Summary), Request.Rows);
    return std::nullopt;
}

TShownSummary ShownSummaryOf(TFileSummary&& Summary, const TSummaryOptions& Rows) {
    TShownSummary Table;
    // Texts owns the storage that the rows view, so it has to travel with them; without it the
    // rows could point at freed text.
    Table.Texts = std::move(Summary.Texts);
    Table.Summary = std::move(Summary.Summary);
    Table.Total = Summary.Total;
    Table.FirstDate = std::move(Summary.FirstDate);
    Table.LastDate = std::move(Summary.LastDate);
    // Must come after the move above: the rows are chosen from Table.Summary, because the list in
    // Summary has been given away by then.
    Table.Shown = ShownSummaryRows(Table.Summary, Rows);
    return Table;
}

// Trend is filled directly by the reading, while Table is written only after it succeeds. After a
// failure Table is therefore untouched, but Trend should not be relied on.
std::optional<TRunResult> TallyFile(const TRequest& Request, const TTrendPeriod& Period,
                                    const TSummaryOptions& Rows, TShownSummary& Table,
                                    TFileTrend& Trend) {
    std::string Message;
    TOpenRefusal Refusal = TOpenRefusal::None;
    try {
        if (!TallyErrorsFile(Request.File, Period, Trend, Message, StopFlagOf(Request),
                             LoadModeOf(Request), &Refusal))
            return TRunResult::Failed(OpenFailureText(Request.File, std::move(Message), Refusal));
    } catch (const TLoadCancelled&) {
        throw;
    } catch (const std::exception& Error) {
        return TRunResult::Failed(LoadFailureText(Request.File, Error));
    }
    // Copied, not moved, so that Trend and Table share ownership of the texts and either may go
    // first. The rows and dates below are moved out of Trend.Summary, so callers should read those
    // from Table afterwards.
    Table.Texts = Trend.Summary.Texts;
    Table.Summary = std::move(Trend.Summary.Summary);
    Table.Total = Trend.Summary.Total;
    Table.FirstDate = std::move(Trend.Summary.FirstDate);
    Table.LastDate = std::move(Trend.Summary.LastDate);
    Table.Shown = ShownSummaryRows(Table.Summary, Rows);
    return std::nullopt;
}

std::optional<TRunResult> SearchForPeriod(const TRequest& Request, TDetailResult& Found,
                                          const TShowRows& Show, TFollowedLog* Followed) {
    const std::optional<TDateRange> Range = ResolvePeriod(Request.Period);
    if (!Range)
        return TRunResult::Failed(InvalidRangeMessage);
    return SearchFile(Request, *Range, Found, Show, Followed);
}

// Passes no load mode: Followed decides whether the file is read as a live log, while the stop
// flag still comes from Request.Follow. A caller that follows a log therefore needs to supply
// both.
std::optional<TRunResult> SearchFile(const TRequest& Request, const TDateRange& Range,
                                     TDetailResult& Found, const TShowRows& Show,
                                     TFollowedLog* Followed) {
    std::string Message;
    TOpenRefusal Refusal = TOpenRefusal::None;
    try {
        if (!SearchErrorsFile(Request.File, Range, Request.Code, Request.Keyword, Request.Limit,
                              Found, Message, Show, Followed, StopFlagOf(Request), &Refusal))
            return TRunResult::Failed(OpenFailureText(Request.File, std::move(Message), Refusal));
    } catch (const TLoadCancelled&) {
        throw;
    } catch (const std::exception& Error) {
        return TRunResult::Failed(LoadFailureText(Request.File, Error));
    }
    return std::nullopt;
}

std::optional<TRunResult> SearchFile(const TRequest& Request, const TDateRange& Range,
                                     const TPatternMatcher& Pattern, TDetailResult& Found,
                                     const TShowRows& Show, TFollowedLog* Followed) {
    std::string Message;
    TOpenRefusal Refusal = TOpenRefusal::None;
    try {
        if (!SearchErrorsFile(Request.File, Range, Request.Code, Pattern, Request.Limit, Found,
                              Message, Show, Followed, StopFlagOf(Request), &Refusal))
            return TRunResult::Failed(OpenFailureText(Request.File, std::move(Message), Refusal));
    } catch (const TLoadCancelled&) {
        throw;
    } catch (const std::exception& Error) {
        return TRunResult::Failed(LoadFailureText(Request.File, Error));
    }
    // The search can return true and still have met a record that the pattern was too complex for.
    // Message then holds the text for that, and it goes out without OpenFailureText because the
    // file itself did open.
    if (Found.TooComplexAt)
        return TRunResult::Failed(std::move(Message));
    return std::nullopt;
}

TTrendPeriod TrendPeriodOf(const TRequest& Request, const TDateRange& Range) {
    // The qualifier is needed to name the function in vok, since this one of the same name hides
    // it from ordinary lookup.
    return vok::TrendPeriodOf(Request.Period, Range);
}

// Meant for a table already known to be empty. With Total 0 the period has no records at all; with
// Total 12 there are records, but none of them is non-recoverable.
std::string NothingToReportText(std::int64_t Total) {
    if (Total == 0)
        return "Nothing to report: no errors found within the specified date range.";
    return "Nothing to report: no non-recoverable errors (code > 1000) within the specified date "
           "range.";
}

TDetailQuery PatternQueryOf(const TRequest& Request) {
    TDetailQuery Query;
    Query.Code = Request.Code;
    // Request.Pattern must be set before this call, as it is dereferenced unchecked.
    Query.Text = *Request.Pattern;
    Query.IsPattern = true;
    Query.CaseSensitive = Request.CaseSensitive;
    Query.Limit = Request.Limit;
    return Query;
}

std::optional<TRunResult> PatternSearchFailure(const TDetailAnswer& Answer) {
    // Found is the one outcome that leaves the switch, so nullopt tells the caller to go on and
    // use the answer.
    switch (Answer.Outcome) {
    case TDetailAnswer::TOutcome::Found:
        break;
    case TDetailAnswer::TOutcome::BadPattern: // checked with the arguments; kept for safety
        return TRunResult::BadUsage(Answer.Message);
    case TDetailAnswer::TOutcome::TooComplex:
        return TRunResult::Failed(Answer.Message);
    }
    return std::nullopt;
}

TRunResult FinishOutput(TStandardOutput& Out, std::string Status) {
    // The flush has to precede the look at the state: a write error may show only when buffered
    // bytes go out, and checking first could report Done for output that was lost.
    Out.Flush();
    switch (Out.State()) {
    case TStandardOutput::TState::Open:
        break;
    case TStandardOutput::TState::Closed:
        return TRunResult::OutputClosed();
    case TStandardOutput::TState::Failed:
        return TRunResult::Failed("Unable to write to standard output: " + Out.Reason());
    }
    return TRunResult::Done(std::move(Status));
}

std::optional<TRunResult> CompileRequestPattern(const TRequest& Request,
                                                std::optional<TPatternMatcher>& Pattern,
                                                TTextFilterKind& Kind) {
    // Both results are reset first, so a matcher left from an earlier call cannot survive the
    // early return for a missing or empty pattern. In that case nullopt comes with an empty
    // Pattern, which callers must test before using it.
    Pattern.reset();
    Kind = TTextFilterKind::Keyword;
    if (!Request.Pattern || Request.Pattern->empty())
        return std::nullopt;
    TPatternError Error;
    Pattern = TPatternMatcher::Compile(*Request.Pattern, Request.CaseSensitive, Error);
    if (!Pattern)
        return TRunResult::BadUsage(PatternErrorText(*Request.Pattern, Error));
    // Reached only with a compiled pattern; after a failed compile Kind stays Keyword and Pattern
    // empty.
    Kind = Request.CaseSensitive ? TTextFilterKind::CaseSensitivePattern : TTextFilterKind::Pattern;
    return std::nullopt;
}

} // namespace vok::cli
