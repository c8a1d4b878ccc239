#include "follow_commands.h"

#include "command_support.h"
#include "interruption.h"
#include "log_follower.h"
#include "match_writer.h"
#include "standard_error.h"

#include "log/follow.h"
#include "log/loader.h"
#include "query/detail_query.h"

#include <chrono>

namespace vok::cli {

namespace {

// Often enough that a row shows up as soon as a person looks, seldom enough to cost nothing.
constexpr std::chrono::milliseconds PollInterval{250};

TDetailQuery QueryOf(const TRequest& Request) {
    TDetailQuery Query;
    Query.Code = Request.Code;
    Query.Text = Request.Pattern ? std::string_view(*Request.Pattern) : Request.Keyword;
    Query.IsPattern = Request.Pattern.has_value();
    Query.CaseSensitive = Request.CaseSensitive;
    Query.Limit = Request.Limit;
    return Query;
}

// The failure of an answer that has no rows to show, or nullopt.
std::optional<TRunResult> FailureOf(const TDetailAnswer& Answer) {
    switch (Answer.Outcome) {
    case TDetailAnswer::TOutcome::Found:
        return std::nullopt;
    case TDetailAnswer::TOutcome::BadPattern: // checked with the arguments; kept for safety
        return TRunResult::BadUsage(Answer.Message);
    case TDetailAnswer::TOutcome::TooComplex:
        break;
    }
    return TRunResult::Failed(Answer.Message);
}

// The first answer for a code or a keyword, read in constant memory as plain `vok search` reads
// it; the follower goes on from where that reading ended.
std::optional<TRunResult> FirstStreamedAnswer(const TRequest& Request, const TDateRange& Range,
                                              TMatchWriter& Writer, TStandardOutput& Out,
                                              std::optional<TLogFollower>& Follower) {
    TDetailResult Found;
    TFollowedLog Followed;
    const auto Print = [&Writer](const TErrorList& Errors, const std::vector<std::size_t>& Shown) {
        Writer.Rows(Errors, Shown);
    };
    if (std::optional<TRunResult> Failure = SearchFile(Request, Range, Found, Print, &Followed))
        return Failure;
    Writer.Header();
    Out.Flush();
    if (Out.State() != TStandardOutput::TState::Open)
        return FinishOutput(Out, {});
    WriteErrorLine(
        DetailStatusText(Found, FilterDescription(Request.Code, Request.Keyword), Request.Limit));
    Follower.emplace(Request.File, std::move(Followed.Position), Followed.Records);
    return std::nullopt;
}

TRunResult Follow(const TRequest& Request, TStandardOutput& Out) {
    TDetailQuery Query = QueryOf(Request);
    TMatchWriter Writer(Request, Out);
    TDateRange Range;
    std::optional<TLogFollower> Follower;
    if (!Request.Pattern) {
        const std::optional<TDateRange> Resolved = ResolvePeriod(Request.Period);
        if (!Resolved)
            return TRunResult::Failed(InvalidRangeMessage);
        Range = *Resolved;
        if (std::optional<TRunResult> Failure =
                FirstStreamedAnswer(Request, Range, Writer, Out, Follower))
            return std::move(*Failure);
    } else {
        // A pattern is matched over the loaded list, as without --follow; only where to go on
        // is kept from it.
        TErrorList Errors;
        if (std::optional<TRunResult> Failure = LoadForPeriod(Request, Errors, Range))
            return std::move(*Failure);
        const TDetailAnswer Answer = RunDetailQuery(Errors, Range, Query);
        if (std::optional<TRunResult> Failure = FailureOf(Answer))
            return std::move(*Failure);
        Writer.Rows(Errors, Answer.Result.Shown);
        Writer.Header();
        Out.Flush();
        if (Out.State() != TStandardOutput::TState::Open)
            return FinishOutput(Out, {});
        WriteErrorLine(Answer.StatusText);
        Follower.emplace(Request.File, FollowPositionOf(Errors), Errors.size());
    }

    // Every new match is shown: the limit was for the file as it stood.
    Query.Limit = 0;
    std::optional<TRunResult> Failure;
    const auto Take = [&](const TErrorList& NewRecords) {
        if (Failure)
            return;
        const TDetailAnswer Answer = RunDetailQuery(NewRecords, Range, Query);
        Failure = FailureOf(Answer);
        if (Failure)
            return;
        Writer.Rows(NewRecords, Answer.Result.Shown);
        Out.Flush();
    };
    while (PauseFollowing(PollInterval, Out)) {
        TLogFollower::TLook Look = Follower->Look(Take);
        if (Failure)
            return std::move(*Failure);
        if (Look.Ends)
            return std::move(*Look.Ends);
    }
    return FollowingEnded(Out);
}

} // namespace

TRunResult FollowSearch(const TRequest& Request, TStandardOutput& Out) {
    return RunFollowing([&] { return Follow(Request, Out); });
}

} // namespace vok::cli
