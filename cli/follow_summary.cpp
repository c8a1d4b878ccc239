// SPDX-License-Identifier: GPL-3.0-or-later
#include "follow_commands.h"

#include "command_support.h"
#include "interruption.h"
#include "log_follower.h"
#include "standard_error.h"
#include "summary_table.h"

#include "log/follow.h"
#include "log/loader.h"

#include <chrono>
#include <optional>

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
    // A log not created yet is waited for; something there that cannot be read is a failure.
    if (!NoFileUnder(Request.File) && !FollowFromStart(Request.File))
        return TRunResult::Failed(UnableToOpenMessage(Request.File));
    // The summary reads the file in constant memory and keeps no record; where following goes on
    // is found by a read of its own, before the summary's, so that what is written in between
    // counts as a change.
    TLogFollower Follower(Request.File);
    const auto Ignore = [](const TErrorList&) {};
    TLogFollower::TLook Look = Follower.Look(Ignore);
    if (Interrupted())
        return TRunResult::Done();

    const std::chrono::seconds Every{Request.EverySeconds};
    std::optional<std::chrono::steady_clock::time_point> Printed;
    bool Pending = true;
    bool Said = false;
    for (;;) {
        if (Look.Ends && Look.Ends->Outcome != TRunResult::TOutcome::Done)
            return std::move(*Look.Ends);
        Pending = Pending || Look.Changed;
        // A log without a record yet (or a file just put in place of the old one) has no
        // summary: it waits for one. The last summary before a Ctrl-Z ends following is not
        // held back.
        const bool HasRecords = Follower.Records() > 0 && !Follower.Absent();
        if (!HasRecords && !Printed && !Said && !Follower.Absent()) {
            WriteErrorLine("vok: " + Request.File + " holds no record yet; waiting for records");
            Said = true;
        }
        if (Pending && HasRecords &&
            (!Printed || Look.Ends || std::chrono::steady_clock::now() - *Printed >= Every)) {
            if (Printed)
                Out.Write("\n");
            if (std::optional<TRunResult> Failure = PrintSummary(Request, *Range, Out))
                return std::move(*Failure);
            Printed = std::chrono::steady_clock::now();
            Pending = false;
        }
        if (Look.Ends)
            return std::move(*Look.Ends);
        if (!PauseFollowing(LookInterval, Out))
            break;
        Look = Follower.Look(Ignore);
    }
    return FollowingEnded(Out);
}

} // namespace

TRunResult FollowSummary(const TRequest& Request, TStandardOutput& Out) {
    return RunFollowing([&] { return Follow(Request, Out); });
}

} // namespace vok::cli
