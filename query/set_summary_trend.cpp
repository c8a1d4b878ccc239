// SPDX-License-Identifier: GPL-3.0-or-later
#include "set_summary_trend.h"

#include "set_summary_tally.h"
#include "trend_part.h"

namespace vok {

namespace {

// A part's records, for both tallies.
struct TBothPart {
    detail::TSetSummaryPart Summary;
    detail::TTrendPart Trend;

    // Both tallies take every record the reading hands over; what the reading gets back is the
    // trend's answer alone.
    bool Record(std::string_view Line, const TErrorRec& Rec) {
        Summary.Record(Line, Rec);
        return Trend.Record(Line, Rec);
    }
    void Parsed() {
        Summary.Parsed();
        Trend.Parsed();
    }
};

} // namespace

std::optional<std::string> SummariseAndTallyLogSet(const TLogSet& Set, const TDateRange& Range,
                                                   const TTrendPeriod& Period, bool PerMachine,
                                                   const TSetReadOptions& Options,
                                                   TSetSummary& Summary, TSetTrend& Trend) {
    Summary = TSetSummary{};
    detail::TSetSummarySteps Summaries(Range.FromDay, Range.ToDay);
    // The constructor empties Trend and keeps a reference to it, so counts go straight into the
    // caller's object, file by file.
    detail::TSetTrendTally Trends(Period, PerMachine, Set.Machines.size(), Trend);
    const auto Begin = [&](TBothPart& Part) {
        Summaries.Begin(Part.Summary);
        Trends.Begin(Part.Trend);
    };
    const auto Commit = [&](TBothPart& Part, std::size_t File) {
        Summaries.Commit(Part.Summary, File);
        // The trend needs no file number: it gathers into one tally for the current file, which
        // FileDone closes.
        Trends.Commit(Part.Trend);
    };
    const auto FileDone = [&](std::size_t File, bool Read) {
        const std::uint32_t Machine = Set.Files[File].MachineIndex;
        Summaries.FileDone(File, Machine, Read);
        Trends.FileDone(Machine, Read);
    };
    // A failure returns before Finish: Summary then holds nothing but Skipped, while Trend may
    // keep the files already joined.
    if (std::optional<std::string> Failure =
            StreamLogSet<TBothPart>(Set, Options, Begin, Commit, FileDone, Summary.Skipped))
        return Failure;
    Summaries.Finish(Summary);
    return std::nullopt;
}

} // namespace vok
