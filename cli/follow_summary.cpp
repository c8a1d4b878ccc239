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

// The summary of the records read so far, with its status line.
void PrintSummary(const TRequest& Request, const TDateRange& Range, const TListTally& Tally,
                  TStandardOutput& Out) {
    std::string Status;
    WriteSummaryOfTally(Request, Range, Tally, Out, Status);
    Out.Flush();
    if (Out.State() == TStandardOutput::TState::Open)
        WriteErrorLine(Status);
}

TRunResult Follow(const TRequest& Request, TStandardOutput& Out) {
    const std::optional<TDateRange> Range = ResolvePeriod(Request.Period);
    if (!Range)
        return TRunResult::Failed(InvalidRangeMessage);
    // A log not created yet is waited for; something there that cannot be read is a failure.
    if (!NoFileUnder(Request.File) && !FollowFromStart(Request.File))
        return TRunResult::Failed(UnableToOpenMessage(Request.File));
    // The follower's records go into a tally and are let go: each look reads only what was
    // appended, and the summary is printed from the tally. A step that holds the first records
    // of a file (another one under the name, read from its start) begins the tally again.
    TLogFollower Follower(Request.File);
    TListTally Tally(TrendPeriodOf(Request, *Range));
    const auto Take = [&](const TErrorList& NewRecords) {
        if (Follower.Records() == NewRecords.size())
            Tally.Clear();
        Tally.Add(NewRecords);
    };
    TLogFollower::TLook Look = Follower.Look(Take);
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
            PrintSummary(Request, *Range, Tally, Out);
            Printed = std::chrono::steady_clock::now();
            Pending = false;
        }
        if (Look.Ends)
            return std::move(*Look.Ends);
        if (!PauseFollowing(LookInterval, Out))
            break;
        Look = Follower.Look(Take);
    }
    return FollowingEnded(Out);
}

} // namespace

TRunResult FollowSummary(const TRequest& Request, TStandardOutput& Out) {
    return RunFollowing([&] { return Follow(Request, Out); });
}

} // namespace vok::cli
