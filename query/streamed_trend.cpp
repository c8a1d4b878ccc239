// SPDX-License-Identifier: GPL-3.0-or-later
#include "streamed_trend.h"

#include "day_window.h"

#include "log/file_reader.h"
#include "log/file_stream.h"
#include "log/file_text.h"
#include "log/summary_tally.h"

#include <functional>
#include <optional>
#include <vector>

namespace vok {

namespace {

// What the records of one part of a file come to for the trend: its own groups, those of the
// period's and of the previous period's records; views into the part's bytes.
struct TTrendPart {
    detail::TCodeGroupIndex Index;
    TTrendTally Tally;
    TDayWindow Window{TDateRange{0, 0}};
    TDayWindow Before{TDateRange{0, 0}};
    bool HasBefore = false;

    void Reset(const TDateRange& Range, const std::optional<TDateRange>& Previous) {
        Index.Reset();
        Tally = TTrendTally{};
        Window = TDayWindow(Range);
        HasBefore = Previous.has_value();
        if (Previous)
            Before = TDayWindow(*Previous);
    }

    bool Record(std::string_view, const TErrorRec& Rec) {
        const std::int32_t Day = Rec.DayNumber;
        if (Day < Tally.LogFirst)
            Tally.LogFirst = Day;
        const bool In = Window.Contains(Day);
        if (!In && !(HasBefore && Before.Contains(Day)))
            return true;
        bool Added = false;
        const std::uint32_t G = Index.FindOrAddRecordCode(Rec.CodeText, Added);
        if (Added)
            Tally.AddGroups(1);
        if (In)
            Tally.AddDay(G, Day);
        else
            ++Tally.Previous[G];
        return true;
    }
};

// The part of one file: the summary's and the trend's.
struct TPart {
    detail::TSummaryPart Summary;
    TTrendPart Trend;

    bool Record(std::string_view Line, const TErrorRec& Rec) {
        Summary.Record(Line, Rec);
        return Trend.Record(Line, Rec);
    }
};

// Numbers a part's groups as Index does, entering new ones (copies of their texts go to Texts),
// and settles the part's tally for joining.
const std::vector<std::uint32_t>& GroupsOfPart(TTrendPart& Part, detail::TCodeGroupIndex& Index,
                                               std::deque<std::string>& Texts,
                                               std::vector<std::uint32_t>& GroupOf,
                                               const std::function<void()>& Added) {
    Part.Tally.Settle();
    GroupOf.resize(Part.Index.size());
    for (std::uint32_t P = 0; P < Part.Index.size(); ++P) {
        bool New = false;
        GroupOf[P] = Index.FindOrAdd(Part.Index.Text(P), New);
        if (New) {
            Index.SetText(GroupOf[P], Texts.emplace_back(Part.Index.Text(P)));
            Added();
        }
    }
    return GroupOf;
}

} // namespace

bool TallyErrorsFile(const std::string& FileName, const TTrendPeriod& Period, TFileTrend& Result,
                     std::string& ErrMsg, const std::atomic<bool>* Stop, TLoadMode Mode,
                     TOpenRefusal* Refusal) {
    Result = TFileTrend{};
    ErrMsg.clear();
    const detail::TOpenedText Opened =
        detail::OpenText(FileName, Mode == TLoadMode::Live, ErrMsg, Refusal);
    if (!Opened.Text)
        return false;
    detail::TFileText& Text = *Opened.Text;
    const TDateRange& Range = Period.Range;
    const std::optional<TDateRange> Previous = PreviousPeriodOf(Period);
    detail::TSummaryTally Summary;
    TFileTrend Whole;
    std::vector<std::uint32_t> GroupOf;
    const auto Begin = [&](TPart& Part) {
        Part.Summary.FromDay = Range.FromDay;
        Part.Summary.ToDay = Range.ToDay;
        Part.Summary.Clear();
        Part.Trend.Reset(Range, Previous);
    };
    const auto Commit = [&](TPart& Part, detail::TLineBuffer& Straddle) {
        // The trend's groups first: their texts may view the straddle, which the summary may
        // take over.
        Whole.Tally.Join(Part.Trend.Tally,
                         GroupsOfPart(Part.Trend, Whole.Index, Whole.Texts, GroupOf,
                                      [&] { Whole.Tally.AddGroups(1); }));
        Summary.Join(Part.Summary, Straddle);
        return true;
    };
    if (detail::StreamErrors<TPart>(Text, FileName, ErrMsg, Begin, Commit, Stop) !=
        detail::TStreamEnd::Read)
        return false;

    Whole.Summary = detail::SummaryOfTally(Summary);
    Result = std::move(Whole);
    return true;
}

TListTally::TListTally(const TTrendPeriod& Period) : Period_(Period) {}

void TListTally::Clear() {
    Summary_ = detail::TSummaryTally{};
    Trend_ = TFileTrend{};
}

void TListTally::Add(const TErrorList& Records) {
    TPart Part;
    Part.Summary.FromDay = Period_.Range.FromDay;
    Part.Summary.ToDay = Period_.Range.ToDay;
    Part.Summary.Clear();
    Part.Trend.Reset(Period_.Range, PreviousPeriodOf(Period_));
    for (std::size_t I = 0; I < Records.size(); ++I)
        Part.Record({}, Records[I]);
    std::vector<std::uint32_t> GroupOf;
    Trend_.Tally.Join(Part.Trend.Tally, GroupsOfPart(Part.Trend, Trend_.Index, Trend_.Texts,
                                                     GroupOf, [&] { Trend_.Tally.AddGroups(1); }));
    // No line of the list is the tally's to take over: every text is copied.
    detail::TLineBuffer NoLine;
    Summary_.Join(Part.Summary, NoLine);
}

TFileSummary TListTally::Summary() const {
    // The summary takes over the texts of the tally it is made from: a copy of the tally's.
    detail::TSummaryTally Copy = Summary_;
    return detail::SummaryOfTally(Copy);
}

std::optional<std::string> TallyLogSet(const TLogSet& Set, const TTrendPeriod& Period,
                                       bool PerMachine, const TSetReadOptions& Options,
                                       TSetTrend& Result, std::vector<TSkippedFile>& Skipped) {
    Result = TSetTrend{};
    if (PerMachine)
        Result.Machines.resize(Set.Machines.size());
    const TDateRange& Range = Period.Range;
    const std::optional<TDateRange> Previous = PreviousPeriodOf(Period);
    // The file being read, kept apart until it proves valid.
    TTrendTally File;
    std::vector<std::uint32_t> GroupOf;
    std::vector<std::uint32_t> Same;
    const auto Added = [&] {
        Result.Tally.AddGroups(1);
        File.AddGroups(1);
        for (TTrendTally& Machine : Result.Machines)
            Machine.AddGroups(1);
    };
    const auto Begin = [&](TTrendPart& Part) { Part.Reset(Range, Previous); };
    const auto Commit = [&](TTrendPart& Part, std::size_t) {
        File.Join(Part.Tally, GroupsOfPart(Part, Result.Index, Result.Texts, GroupOf, Added));
    };
    const auto FileDone = [&](std::size_t Index, bool Read) {
        if (Read) {
            Same.resize(File.GroupCount());
            for (std::uint32_t G = 0; G < Same.size(); ++G)
                Same[G] = G;
            Result.Tally.Join(File, Same);
            if (PerMachine)
                Result.Machines[Set.Files[Index].MachineIndex].Join(File, Same);
        }
        const std::size_t Groups = File.GroupCount();
        File = TTrendTally{};
        File.AddGroups(Groups);
    };
    return StreamLogSet<TTrendPart>(Set, Options, Begin, Commit, FileDone, Skipped);
}

} // namespace vok
