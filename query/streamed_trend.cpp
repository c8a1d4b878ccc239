// SPDX-License-Identifier: GPL-3.0-or-later
#include "streamed_trend.h"

#include "trend_part.h"

#include "log/file_reader.h"
#include "log/file_stream.h"
#include "log/file_text.h"
#include "log/summary_tally.h"

#include <functional>
#include <optional>
#include <vector>

namespace vok {

namespace {

using detail::TTrendPart;

// The part of one file: the summary's and the trend's.
struct TPart {
    detail::TSummaryPart Summary;
    TTrendPart Trend;

    bool Record(std::string_view Line, const TErrorRec& Rec) {
        Summary.Record(Line, Rec);
        return Trend.Record(Line, Rec);
    }
    void Parsed() { Trend.Parsed(); }
};

// Numbers a part's groups as Index does, entering new ones (copies of their texts go to Texts),
// and settles the part's tally for joining.
const std::vector<std::uint32_t>& GroupsOfPart(TTrendPart& Part, detail::TCodeGroupIndex& Index,
                                               std::deque<std::string>& Texts,
                                               std::vector<std::uint32_t>& GroupOf,
                                               const std::function<void()>& Added) {
    Part.Tally.Settle();
    // GroupOf is the caller's buffer, overwritten for each part. If Index holds A as 0 and the
    // part holds B then A, B is entered as 1 and GroupOf becomes {1, 0}.
    GroupOf.resize(Part.Index.size());
    for (std::uint32_t P = 0; P < Part.Index.size(); ++P) {
        bool New = false;
        GroupOf[P] = Index.FindOrAdd(Part.Index.Text(P), New);
        if (New) {
            // The part's text is a view that ends with the part, so the entry is pointed at a
            // copy. Texts is a deque because appending to it leaves the earlier strings, and the
            // views of them, in place.
            Index.SetText(GroupOf[P], Texts.emplace_back(Part.Index.Text(P)));
            // Gives the caller's tallies a slot for the new group, which must exist before the
            // part is joined under that number.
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
    // Built apart from Result, which therefore stays empty when the reading fails halfway.
    TFileTrend Whole;
    std::vector<std::uint32_t> GroupOf;
    // Part objects are used again, so the period is set and the old counts are cleared before each
    // part.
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

// Treats the whole list as one part and joins it to what earlier calls gathered, so successive
// lists add up until Clear. GroupsOfPart settles the part's tally, as Parsed is not called here.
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

namespace detail {

TSetTrendTally::TSetTrendTally(const TTrendPeriod& Period, bool PerMachine, std::size_t Machines,
                               TSetTrend& Result)
    : Range_(Period.Range), Previous_(PreviousPeriodOf(Period)), PerMachine_(PerMachine),
      Result_(Result) {
    // Result_ refers to the caller's object, which must outlive this tally. Machines stays empty
    // without PerMachine, so the loop over it in Commit then does nothing.
    Result_ = TSetTrend{};
    if (PerMachine_)
        Result_.Machines.resize(Machines);
}

void TSetTrendTally::Begin(TTrendPart& Part) const {
    Part.Reset(Range_, Previous_);
}

// Counts go to File_ and reach the result only in FileDone. A new code is entered in the file's,
// the set's and each machine's tally at once, so a group number means the same code in all of
// them.
void TSetTrendTally::Commit(TTrendPart& Part) {
    const auto Added = [this] {
        Result_.Tally.AddGroups(1);
        File_.AddGroups(1);
        for (TTrendTally& Machine : Result_.Machines)
            Machine.AddGroups(1);
    };
    File_.Join(Part.Tally, GroupsOfPart(Part, Result_.Index, Result_.Texts, GroupOf_, Added));
}

// Must follow the file's last Commit and precede the next file's first. With Read false the file's
// counts are dropped, but codes it entered keep their groups.
void TSetTrendTally::FileDone(std::uint32_t Machine, bool Read) {
    if (Read) {
        // File_ already uses the result's numbers, so the map is the identity: three groups give
        // {0, 1, 2}.
        Same_.resize(File_.GroupCount());
        for (std::uint32_t G = 0; G < Same_.size(); ++G)
            Same_[G] = G;
        Result_.Tally.Join(File_, Same_);
        if (PerMachine_)
            Result_.Machines[Machine].Join(File_, Same_);
    }
    const std::size_t Groups = File_.GroupCount();
    File_ = TTrendTally{};
    // The fresh tally gets as many empty groups as are known. After five codes it starts with
    // groups 0 to 4, so the next new code, number 5, lands on the slot that AddGroups(1) appends.
    File_.AddGroups(Groups);
}

} // namespace detail

std::optional<std::string> TallyLogSet(const TLogSet& Set, const TTrendPeriod& Period,
                                       bool PerMachine, const TSetReadOptions& Options,
                                       TSetTrend& Result, std::vector<TSkippedFile>& Skipped) {
    detail::TSetTrendTally Tally(Period, PerMachine, Set.Machines.size(), Result);
    const auto Begin = [&](TTrendPart& Part) { Tally.Begin(Part); };
    const auto Commit = [&](TTrendPart& Part, std::size_t) { Tally.Commit(Part); };
    const auto FileDone = [&](std::size_t File, bool Read) {
        Tally.FileDone(Set.Files[File].MachineIndex, Read);
    };
    // On failure Result keeps the files joined so far, as the tally writes into it directly.
    return StreamLogSet<TTrendPart>(Set, Options, Begin, Commit, FileDone, Skipped);
}

} // namespace vok
