// SPDX-License-Identifier: GPL-3.0-or-later
#include "streamed_trend.h"

#include "day_window.h"

#include "log/file_reader.h"
#include "log/file_stream.h"
#include "log/file_text.h"
#include "log/summary_tally.h"

#include <optional>
#include <vector>

namespace vok {

namespace {

// What the records of one part of the file come to: the summary's part, and the trend's own
// groups, which take the previous period's records as well; views into the part's bytes.
struct TPart {
    detail::TSummaryPart Summary;
    detail::TCodeGroupIndex Index;
    TTrendTally Tally;
    TDayWindow Window{TDateRange{1, 0}};
    TDayWindow Before{TDateRange{1, 0}};
    bool HasBefore = false;

    bool Record(std::string_view Line, const TErrorRec& Rec) {
        Summary.Record(Line, Rec);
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
        Part.Index.Reset();
        Part.Tally = TTrendTally{};
        Part.Window = TDayWindow(Range);
        Part.HasBefore = Previous.has_value();
        if (Previous)
            Part.Before = TDayWindow(*Previous);
    };
    const auto Commit = [&](TPart& Part, detail::TLineBuffer& Straddle) {
        // The trend's groups first: their texts may view the straddle, which the summary may
        // take over.
        Part.Tally.Settle();
        GroupOf.resize(Part.Index.size());
        for (std::uint32_t P = 0; P < Part.Index.size(); ++P) {
            bool Added = false;
            GroupOf[P] = Whole.Index.FindOrAdd(Part.Index.Text(P), Added);
            if (Added) {
                Whole.Index.SetText(GroupOf[P], Whole.Texts.emplace_back(Part.Index.Text(P)));
                Whole.Tally.AddGroups(1);
            }
        }
        Whole.Tally.Join(Part.Tally, GroupOf);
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

} // namespace vok
