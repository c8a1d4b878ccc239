// SPDX-License-Identifier: GPL-3.0-or-later
#include "follow_commands.h"

#include "command_support.h"
#include "interruption.h"
#include "log_follower.h"
#include "match_writer.h"
#include "standard_error.h"

#include "log/follow.h"
#include "log/loader.h"
#include "query/detail_query.h"
#include "query/pattern_matcher.h"
#include "query/pattern_texts.h"

#include <chrono>
#include <functional>
#include <string>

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

using TTakeRecords = std::function<void(const TErrorList& NewRecords)>;

// After a first answer that failed: when the file holds no record (empty, blank lines only) or
// is not there, following starts all the same, from its first byte, and every record that comes
// is a new row; otherwise the first answer's failure stands.
std::optional<TRunResult> WaitForRecords(const std::string& File, TRunResult Failure,
                                         TMatchWriter& Writer, TStandardOutput& Out,
                                         const TTakeRecords& Take,
                                         std::optional<TLogFollower>& Follower) {
    if (!NoFileUnder(File) && !FollowFromStart(File))
        return Failure; // something is there, but not a file that can be read
    TLogFollower Waiting(File);
    // Records written since the first answer's reading are rows like any that come later.
    TLogFollower::TLook Look = Waiting.Look(Take);
    if (Look.Ends && Look.Ends->Outcome != TRunResult::TOutcome::Done)
        return Failure;
    if (!Look.Ends && !Waiting.Absent() && Waiting.Records() == 0)
        WriteErrorLine("vok: " + File + " holds no record yet; waiting for records");
    Writer.Header();
    Out.Flush();
    if (Out.State() != TStandardOutput::TState::Open)
        return FinishOutput(Out, {});
    if (Look.Ends)
        return std::move(*Look.Ends);
    Follower.emplace(std::move(Waiting));
    return std::nullopt;
}

// The first answer, read in constant memory as plain `vok search` reads it, a pattern's as a
// keyword's; the follower goes on from where that reading ended.
std::optional<TRunResult> FirstAnswer(const TRequest& Request, const TDateRange& Range,
                                      TMatchWriter& Writer, TStandardOutput& Out,
                                      const TTakeRecords& Take,
                                      std::optional<TLogFollower>& Follower) {
    TDetailResult Found;
    TFollowedLog Followed;
    const auto Print = [&Writer](std::span<const TErrorRec> Rows) { Writer.Rows(Rows); };
    // An empty pattern is no filter, as an empty keyword.
    const std::string_view PatternText = Request.Pattern ? *Request.Pattern : std::string_view();
    std::optional<TPatternMatcher> Pattern;
    TTextFilterKind Kind = TTextFilterKind::Keyword;
    if (std::optional<TRunResult> Failure = CompileRequestPattern(Request, Pattern, Kind))
        return std::move(*Failure);
    std::optional<TRunResult> Failure =
        Pattern ? SearchFile(Request, Range, *Pattern, Found, Print, &Followed)
                : SearchFile(Request, Range, Found, Print, &Followed);
    // A record the pattern is too complex for is the answer; the file itself was read.
    if (Failure && Found.TooComplexAt)
        return Failure;
    if (Failure)
        return WaitForRecords(Request.File, std::move(*Failure), Writer, Out, Take, Follower);
    Writer.Header();
    Out.Flush();
    if (Out.State() != TStandardOutput::TState::Open)
        return FinishOutput(Out, {});
    const std::string_view Text = Pattern ? PatternText : std::string_view(Request.Keyword);
    WriteErrorLine(
        DetailStatusText(Found, FilterDescription(Request.Code, Text, Kind), Request.Limit));
    Follower.emplace(Request.File, std::move(Followed.Position), Followed.Records);
    return std::nullopt;
}

TRunResult Follow(const TRequest& Request, TStandardOutput& Out) {
    const std::optional<TDateRange> Range = ResolvePeriod(Request.Period);
    if (!Range)
        return TRunResult::Failed(InvalidRangeMessage);
    const TDetailQuery Query = QueryOf(Request);
    TMatchWriter Writer(Request, Out);

    // Every new match is shown: the limit was for the file as it stood.
    TDetailQuery NewQuery = Query;
    NewQuery.Limit = 0;
    std::optional<TRunResult> Failure;
    const TTakeRecords Take = [&](const TErrorList& NewRecords) {
        if (Failure)
            return;
        const TDetailAnswer Answer = RunDetailQuery(NewRecords, *Range, NewQuery);
        Failure = FailureOf(Answer);
        if (Failure)
            return;
        Writer.Rows(NewRecords, Answer.Result.Shown);
        Out.Flush();
    };

    std::optional<TLogFollower> Follower;
    std::optional<TRunResult> Ends = FirstAnswer(Request, *Range, Writer, Out, Take, Follower);
    while (!Failure && !Ends && PauseFollowing(PollInterval, Out))
        Ends = Follower->Look(Take).Ends;
    if (Failure)
        return std::move(*Failure);
    if (Ends)
        return std::move(*Ends);
    return FollowingEnded(Out);
}

} // namespace

TRunResult FollowSearch(const TRequest& Request, TStandardOutput& Out) {
    return RunFollowing([&] { return Follow(Request, Out); });
}

} // namespace vok::cli
