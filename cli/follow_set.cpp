// SPDX-License-Identifier: GPL-3.0-or-later
#include "set_commands.h"

#include "command_support.h"
#include "interruption.h"
#include "log_follower.h"
#include "row_output.h"
#include "set_support.h"
#include "standard_error.h"

#include "query/detail_query.h"
#include "query/set_follower.h"
#include "query/set_summary.h"
#include "query/table_format.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vok::cli {

namespace {

// How often the set is looked at; the summary is printed again at most every EverySeconds.
constexpr std::chrono::seconds SummaryLookInterval{1};
// Often enough that a row shows up as soon as a person looks, seldom enough to cost little: each
// look walks the set's folders.
constexpr std::chrono::milliseconds SearchPollInterval{250};

// Both commands hand this to their TSetFollower, so news about the files goes to standard error
// and the rows on Out stay a plain table.
void SayOnStandardError(const TSetFollowNotice& Notice) {
    using TKind = TSetFollowNotice::TKind;
    switch (Notice.Kind) {
    case TKind::Appeared:
        WriteErrorLine("vok: " + Notice.Path + " appeared in the set; reading it from its start");
        return;
    case TKind::Renamed:
        WriteErrorLine("vok: " + Notice.Path + " was renamed to " + Notice.NewPath +
                       "; reading it on");
        return;
    case TKind::Left:
        WriteErrorLine("vok: " + Notice.Path + " left the set; it was read to its end");
        return;
    case TKind::Compressed:
        WriteErrorLine(
            "vok: " + Notice.Path +
            " is compressed: taken for the copy of a rotated log already read, not read");
        return;
    case TKind::Ended:
        WriteErrorLine("vok: " + Notice.Message + "; the other files are followed on");
        return;
    case TKind::File:
        WriteErrorLine(FollowNoticeText(Notice.Path, Notice.FileNotice));
        return;
    }
}

// The files followed as a set of their own: in the set's order, each with its machine, the
// machines sorted by name as a set's are.
struct TFollowedSet {
    TOpenedSet Now;                            // the files followed now, for the status line
    std::vector<TSetTallyFile> InOrder;        // every file whose records count, in the set's order
    std::vector<std::string> Machines;         // of every such file, by name
    std::map<std::size_t, std::size_t> RankOf; // a file's place in InOrder, by its id
};

// Built anew from the follower for each summary and for the first search answer, because files
// join and leave the set while it is followed. Files that are no longer followed stay in InOrder
// and RankOf, since their records still count; only Now is cut down to the files followed at this
// moment.
TFollowedSet FollowedSetOf(const TSetFollower& Follower) {
    std::vector<TFollowedFile> Files = Follower.Files();
    // The first Followed entries of Files are the ones still followed, which the last loop relies
    // on. Files must therefore keep the order the follower gave it.
    const std::size_t Followed = Follower.Followed();
    TFollowedSet Set;
    for (const TFollowedFile& File : Files)
        Set.Machines.push_back(File.File.Machine);
    // std::unique drops only neighbouring duplicates and MachineOf searches by halving, so both
    // need the sorted names. Files of B, A and B give the machines A, B, and a file of B gets
    // index 1.
    std::sort(Set.Machines.begin(), Set.Machines.end());
    Set.Machines.erase(std::unique(Set.Machines.begin(), Set.Machines.end()), Set.Machines.end());
    // The search always finds its name, because Machines was made from these same files; the index
    // is never past the end.
    const auto MachineOf = [&](const TSetFile& File) {
        return static_cast<std::uint32_t>(
            std::lower_bound(Set.Machines.begin(), Set.Machines.end(), File.Machine) -
            Set.Machines.begin());
    };
    // The set's order is worked out on indices, which leaves Files itself unsorted for the loop
    // over the followed ones. The sort is stable, so files that SetFileBefore does not tell apart
    // keep the follower's order.
    std::vector<std::size_t> Order(Files.size());
    for (std::size_t I = 0; I < Order.size(); ++I)
        Order[I] = I;
    std::stable_sort(Order.begin(), Order.end(), [&](std::size_t A, std::size_t B) {
        return SetFileBefore(Files[A].File, Files[B].File);
    });
    for (const std::size_t I : Order) {
        // The size before the push is the place the file is about to take: ids 7 and 3 in that
        // order give RankOf[7] = 0 and RankOf[3] = 1.
        Set.RankOf[Files[I].Id] = Set.InOrder.size();
        Set.InOrder.push_back({Files[I].Id, MachineOf(Files[I].File)});
    }
    for (std::size_t I = 0; I < Followed; ++I) {
        TSetFile File = Files[I].File;
        // The index is set again because it must point into this set's Machines, which may have
        // gained names since the file was found.
        File.MachineIndex = MachineOf(File);
        Set.Now.Set.Files.push_back(std::move(File));
    }
    Set.Now.Set.Machines = Set.Machines;
    return Set;
}

// Fails before following when the set cannot be built; tells what it left out.
std::optional<TRunResult> OpenFollowedSet(const TRequest& Request, TOpenedSet& Opened) {
    // Refused before the set is opened, so the usage error comes without any reading of folders.
    if (Request.Context)
        return TRunResult::BadUsage("--context does not follow a set of logs");
    if (std::optional<TRunResult> Failure = OpenSet(Request, Opened))
        return Failure;
    // Told here once, before the first look: the sets that FollowedSetOf makes for the later
    // status lines carry no notes.
    if (!Opened.Notes.empty())
        WriteError(Opened.Notes);
    return std::nullopt;
}

// Any end the follower reports for the whole set becomes a failure; nullopt means that following
// goes on.
std::optional<TRunResult> EndOf(const TSetFollowNews& News) {
    if (!News.Ends)
        return std::nullopt;
    return TRunResult::Failed(News.Ends->Message);
}

TRunResult FollowSummary(const TRequest& Request, TStandardOutput& Out) {
    TDateRange Range;
    TOpenedSet Opened;
    if (std::optional<TRunResult> Failure =
            OpenSetOfPeriod(Request, Range, Opened, OpenFollowedSet))
        return std::move(*Failure);
    // Each file's records go into a tally of its own and are let go; a print joins the tallies.
    TSetSummaryTally Tally(Range.FromDay, Range.ToDay);
    // The follower starts from the set as it was just opened; later looks report what changed in
    // it through SayOnStandardError.
    TSetFollower Follower(SetOptionsOf(Request), Opened.Set, SayOnStandardError);
    const TSetFollower::TTake Take = [&](const TFollowedFile& File, bool Fresh,
                                         const TErrorList& Records) {
        // Fresh marks records read from the start of a file. What was tallied under that id before
        // has to go first, or the records would be counted twice; the tallies of the other files
        // are untouched.
        if (Fresh)
            Tally.Clear(File.Id);
        Tally.Add(File.Id, Records);
    };
    TSetFollowNews News = Follower.Look(Take, &InterruptionFlag());
    // An interrupted first look may have read only part of the files, so no summary is printed
    // from it.
    if (Interrupted())
        return TRunResult::Done();

    const std::chrono::seconds Every{Request.EverySeconds};
    std::optional<std::chrono::steady_clock::time_point> Printed;
    bool Pending = true;
    bool Said = false;
    for (;;) {
        // Checked before printing, so a look that ends the following returns its failure without
        // one more summary.
        if (std::optional<TRunResult> Ends = EndOf(News))
            return std::move(*Ends);
        // A change stays pending until it is printed, even when later looks find nothing new. With
        // EverySeconds at 10, a print at second 0 and a change at second 3, the looks in between
        // print nothing and the first one from second 10 on prints it.
        Pending = Pending || News.Changed;
        // Said at most once, and not at all after a summary has been printed.
        if (Follower.Records() == 0 && !Printed && !Said) {
            WriteErrorLine("vok: " + SetLabel(Request) +
                           " holds no record yet; waiting for records");
            Said = true;
        }
        // The first summary does not wait for the interval, only for a first record; each later
        // one needs both a change and the time gone by.
        if (Pending && Follower.Records() > 0 &&
            (!Printed || std::chrono::steady_clock::now() - *Printed >= Every)) {
            if (Printed)
                Out.Write("\n");
            // Taken right before the join, so that the tallies are joined in the order of the
            // files as they stand after the latest look.
            const TFollowedSet Set = FollowedSetOf(Follower);
            const TSetSummary Summary = Tally.Summary(Set.InOrder);
            const std::string Status = WriteSetSummaryRows(Request, Summary, Set.Machines, Out);
            Out.Flush();
            if (Out.State() == TStandardOutput::TState::Open)
                WriteErrorLine(SetStatusText(Set.Now, {}, Status));
            // The interval is counted from the end of the printing, so a slow reader does not get
            // the next summary at once.
            Printed = std::chrono::steady_clock::now();
            Pending = false;
        }
        if (!PauseFollowing(SummaryLookInterval, Out))
            break;
        News = Follower.Look(Take, &InterruptionFlag());
    }
    return FollowingEnded(Out);
}

// A matching record of the first answer, kept until every file has been read, to be shown in
// the set's time order.
struct TFirstRow {
    std::size_t File = 0; // its id
    std::size_t Seq = 0;  // among the matches of its file
    std::int32_t Day = 0;
    // Copies of the texts, because the row outlives the list of records that Take was called with.
    std::string DateText, TimeText, CodeText, Source, Description;
};

// Gives a kept row back the form WriteSetSearchRow takes. Only the texts are filled in; the day
// has done its work in the sorting.
TErrorRec RecordOf(const TFirstRow& Row) {
    TErrorRec Rec;
    Rec.DateText = Row.DateText;
    Rec.TimeText = Row.TimeText;
    Rec.CodeText = Row.CodeText;
    Rec.Source = Row.Source;
    Rec.Description = Row.Description;
    return Rec;
}

// One Take serves two phases, told apart by First. During the first look it collects the matches
// of all files into Rows, which are then sorted, cut to the limit and written; after that it
// writes each new match straight to Out.
TRunResult FollowSearch(const TRequest& Request, TStandardOutput& Out) {
    TDateRange Range;
    TOpenedSet Opened;
    if (std::optional<TRunResult> Failure =
            OpenSetOfPeriod(Request, Range, Opened, OpenFollowedSet))
        return std::move(*Failure);
    TDetailQuery Query = Request.Pattern ? PatternQueryOf(Request) : TDetailQuery{};
    if (!Request.Pattern) {
        Query.Code = Request.Code;
        Query.Text = Request.Keyword;
        Query.CaseSensitive = Request.CaseSensitive;
    }
    const std::size_t Limit = Request.Limit;
    // Every match is found here; the limit is applied to the first answer as it is shown.
    Query.Limit = 0;

    const TTableWriter Writer(Request.Format, SetSearchColumns());
    std::string Line;
    std::optional<TRunResult> Failure;
    bool First = true;
    std::vector<TFirstRow> Rows;
    // The next match number of each file by its id, starting at 0. It runs on across the batches
    // of one file, so Seq keeps the order in which the matches were read.
    std::map<std::size_t, std::size_t> Seq;
    std::int64_t InRange = 0;
    std::int64_t Matches = 0;
    const TSetFollower::TTake Take = [&](const TFollowedFile& File, bool Fresh,
                                         const TErrorList& Records) {
        // One look can call this several times; after a failure the remaining batches are passed
        // over, and the first failure is the one returned.
        if (Failure)
            return;
        if (First && Fresh) {
            // Read again from its start: its first rows are those of now.
            std::erase_if(Rows, [&](const TFirstRow& Row) { return Row.File == File.Id; });
        }
        // Comes after the erasing above, since a file read again from its start may have no
        // records and its old rows must go all the same.
        if (Records.empty())
            return;
        const TDetailAnswer Answer = RunDetailQuery(Records, Range, Query);
        if (Answer.Outcome != TDetailAnswer::TOutcome::Found) {
            Failure = PatternSearchFailure(Answer);
            return;
        }
        // New rows go out in the order they are read, without sorting across files, and are
        // flushed with each batch so that a reader at a pipe sees them at once.
        if (!First) {
            for (const std::size_t Index : Answer.Result.Shown)
                WriteSetSearchRow(Out, Writer, Line, File.File, Records[Index]);
            Out.Flush();
            return;
        }
        InRange += Answer.Result.InRangeCount;
        Matches += Answer.Result.MatchCount;
        for (const std::size_t Index : Answer.Result.Shown) {
            const TErrorRec& Rec = Records[Index];
            Rows.push_back({File.Id, Seq[File.Id]++, Rec.DayNumber, std::string(Rec.DateText),
                            std::string(Rec.TimeText), std::string(Rec.CodeText),
                            std::string(Rec.Source), std::string(Rec.Description)});
        }
    };

    TSetFollower Follower(SetOptionsOf(Request), Opened.Set, SayOnStandardError);
    TSetFollowNews News = Follower.Look(Take, &InterruptionFlag());
    if (Interrupted())
        return TRunResult::Done();
    if (Failure)
        return std::move(*Failure);
    if (std::optional<TRunResult> Ends = EndOf(News))
        return std::move(*Ends);

    // The first answer as `vok search` over the set gives it: in time order (records of one
    // time: machine by machine, then oldest file first), or machine by machine when asked.
    const TFollowedSet Set = FollowedSetOf(Follower);
    // Uses at(), so an id that the set does not know throws instead of quietly getting rank 0.
    const auto RankOf = [&](std::size_t Id) { return Set.RankOf.at(Id); };
    // Each key decides only when those before it are equal. Two matches of one day and the same
    // time text in files of rank 0 and 1 come in rank order; two such matches of one file come by
    // Seq.
    std::stable_sort(Rows.begin(), Rows.end(), [&](const TFirstRow& A, const TFirstRow& B) {
        if (Request.ByMachine) {
            const std::uint32_t MachineA = Set.InOrder[RankOf(A.File)].Machine;
            const std::uint32_t MachineB = Set.InOrder[RankOf(B.File)].Machine;
            if (MachineA != MachineB)
                return MachineA < MachineB;
        }
        if (A.Day != B.Day)
            return A.Day < B.Day;
        if (A.TimeText != B.TimeText)
            return A.TimeText < B.TimeText;
        if (A.File != B.File)
            return RankOf(A.File) < RankOf(B.File);
        return A.Seq < B.Seq;
    });
    // A limit of 0 means no limit: 500 rows give 500 with limit 0 and 200 with limit 200.
    const std::size_t Shown = Limit == 0 ? Rows.size() : std::min(Rows.size(), Limit);
    // Rows know their file only by id, while writing a row needs the TSetFile with its machine and
    // path details.
    std::map<std::size_t, TSetFile> FileOf;
    for (const TFollowedFile& File : Follower.Files())
        FileOf[File.Id] = File.File;
    Out.Write(Writer.Header());
    for (std::size_t K = 0; K < Shown && Out.State() == TStandardOutput::TState::Open; ++K)
        WriteSetSearchRow(Out, Writer, Line, FileOf.at(Rows[K].File), RecordOf(Rows[K]));
    // Swapping with an empty vector gives the memory back, which clear() need not do; following
    // may run for a long time and no longer needs these rows.
    std::vector<TFirstRow>().swap(Rows);
    Out.Flush();
    if (Out.State() != TStandardOutput::TState::Open)
        return FinishOutput(Out, {});
    TDetailResult Counts;
    // Summed in 64 bits over all files and capped for the 32-bit fields: 3,000,000,000 is shown as
    // 2,147,483,647 instead of wrapping to a negative number.
    Counts.InRangeCount = static_cast<std::int32_t>(std::min<std::int64_t>(InRange, INT32_MAX));
    Counts.MatchCount = static_cast<std::int32_t>(std::min<std::int64_t>(Matches, INT32_MAX));
    // An empty pattern filters nothing, so it is described as an empty keyword would be.
    const TTextFilterKind Kind = !Request.Pattern || Request.Pattern->empty()
                                     ? TTextFilterKind::Keyword
                                 : Request.CaseSensitive ? TTextFilterKind::CaseSensitivePattern
                                                         : TTextFilterKind::Pattern;
    const std::string_view Text = Request.Pattern ? *Request.Pattern : Request.Keyword;
    WriteErrorLine(SetStatusText(
        Set.Now, {}, DetailStatusText(Counts, FilterDescription(Request.Code, Text, Kind), Limit)));
    if (Follower.Records() == 0)
        WriteErrorLine("vok: " + SetLabel(Request) + " holds no record yet; waiting for records");
    // Has to come after the first rows are written and before the next look, since from here on
    // Take writes to Out itself.
    First = false;

    // A failure set by Take during a look stops the loop at its next test, before another pause.
    while (!Failure && PauseFollowing(SearchPollInterval, Out)) {
        News = Follower.Look(Take, &InterruptionFlag());
        if (std::optional<TRunResult> Ends = EndOf(News))
            return std::move(*Ends);
    }
    if (Failure)
        return std::move(*Failure);
    return FollowingEnded(Out);
}

} // namespace

// Opening the set happens inside RunFollowing too, so the whole command runs under it, as the
// single-file commands do.
TRunResult FollowSetSummary(const TRequest& Request, TStandardOutput& Out) {
    return RunFollowing([&] { return FollowSummary(Request, Out); });
}

TRunResult FollowSetSearch(const TRequest& Request, TStandardOutput& Out) {
    return RunFollowing([&] { return FollowSearch(Request, Out); });
}

} // namespace vok::cli
