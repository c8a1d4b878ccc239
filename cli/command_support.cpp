#include "command_support.h"

#include "log/loader.h"
#include "query/file_messages.h"

namespace vok::cli {

std::optional<TDateRange> ResolvePeriod(const TPeriodChoice& Period) {
    switch (Period.Way) {
    case TPeriodChoice::TWay::AllDates:
        return AllDatesRange();
    case TPeriodChoice::TWay::Explicit:
        return OpenEndedRange(Period.From, Period.To);
    case TPeriodChoice::TWay::PastDays:
        break;
    }
    const std::int32_t Today = Period.Today ? DateToDayNumber(*Period.Today) : TodayDayNumber();
    return PastDaysRange(Today, Period.Days);
}

std::optional<std::string> LoadLog(const std::string& File, TErrorList& Errors) {
    std::string Message;
    try {
        if (LoadErrorsFile(File, Errors, Message))
            return std::nullopt;
    } catch (const std::exception& Error) {
        // A read error, too little memory, a file too large: each in its own words.
        return LoadFailureText(File, Error);
    }
    return Message;
}

std::optional<TRunResult> LoadForPeriod(const TRequest& Request, TErrorList& Errors,
                                        TDateRange& Range) {
    const std::optional<TDateRange> Resolved = ResolvePeriod(Request.Period);
    if (!Resolved)
        return TRunResult::Failed(InvalidRangeMessage);
    Range = *Resolved;
    if (std::optional<std::string> Failure = LoadLog(Request.File, Errors))
        return TRunResult::Failed(std::move(*Failure));
    return std::nullopt;
}

TShownSummary BuildShownSummary(const TErrorList& Errors, const TDateRange& Range,
                                const TSummaryOptions& Options) {
    TShownSummary Result;
    BuildSummary(Errors, Range.FromDay, Range.ToDay, Result.Summary, Result.Total, Result.FirstDate,
                 Result.LastDate);
    Result.Shown = ShownSummaryRows(Result.Summary, Options);
    return Result;
}

TRunResult FinishOutput(TStandardOutput& Out, std::string Status) {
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

} // namespace vok::cli
