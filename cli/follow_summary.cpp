#include "follow_commands.h"

#include "command_support.h"
#include "interruption.h"
#include "log_follower.h"
#include "standard_error.h"
#include "summary_table.h"

#include "log/follow.h"
#include "log/loader.h"

#include <chrono>

namespace vok::cli {

namespace {

// How often the file is looked at; the summary is printed again at most every EverySeconds.
constexpr std::chrono::seconds LookInterval{1};

// The summary as the file stands, with its status line, or the failure that ends following.
std::optional<TRunResult> PrintSummary(const TRequest& Request, const TDateRange& Range,
                                       TStandardOutput& Out) {
    std::string Status;
    if (std::optional<TRunResult> Failure = WriteSummaryTable(Request, Range, Out, Status))
        return Failure;
    Out.Flush();
    if (Out.State() == TStandardOutput::TState::Open)
        WriteErrorLine(Status);
    return std::nullopt;
}

TRunResult Follow(const TRequest& Request, TStandardOutput& Out) {
    const std::optional<TDateRange> Range = ResolvePeriod(Request.Period);
    if (!Range)
        return TRunResult::Failed(InvalidRangeMessage);
    // The summary reads the file in constant memory and keeps no record; where following goes on
    // is found by a read of its own, before the summary's, so that what is written in between
    // counts as a change.
    std::optional<TFollowPosition> Start = FollowFromStart(Request.File);
    if (!Start)
        return TRunResult::Failed("Unable to open file: " + Request.File);
    TLogFollower Follower(Request.File, std::move(*Start), 0);
    const auto Ignore = [](const TErrorList&) {};
    if (std::optional<TRunResult> Failure = Follower.Look(Ignore).Ends)
        return std::move(*Failure);
    if (Interrupted())
        return TRunResult::Done();
    if (std::optional<TRunResult> Failure = PrintSummary(Request, *Range, Out))
        return std::move(*Failure);

    const std::chrono::seconds Every{Request.EverySeconds};
    auto Printed = std::chrono::steady_clock::now();
    bool Pending = false;
    while (PauseFollowing(LookInterval, Out)) {
        const TLogFollower::TLook Look = Follower.Look(Ignore);
        if (Look.Ends)
            return std::move(*Look.Ends);
        Pending = Pending || Look.Changed;
        // A file just put in place of the old one has no record yet: its summary waits for one.
        if (!Pending || Follower.Records() == 0 ||
            std::chrono::steady_clock::now() - Printed < Every)
            continue;
        Out.Write("\n");
        if (std::optional<TRunResult> Failure = PrintSummary(Request, *Range, Out))
            return std::move(*Failure);
        Printed = std::chrono::steady_clock::now();
        Pending = false;
    }
    return FollowingEnded(Out);
}

} // namespace

TRunResult FollowSummary(const TRequest& Request, TStandardOutput& Out) {
    return RunFollowing([&] { return Follow(Request, Out); });
}

} // namespace vok::cli
