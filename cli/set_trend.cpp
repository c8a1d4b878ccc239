// SPDX-License-Identifier: GPL-3.0-or-later
#include "command_support.h"
#include "set_commands.h"
#include "set_support.h"
#include "trend_columns.h"

#include "query/calendar.h"
#include "query/decimal.h"
#include "query/set_summary.h"
#include "query/set_summary_trend.h"
#include "query/streamed_trend.h"
#include "query/summary_rows.h"
#include "query/table_format.h"
#include "query/trend.h"

namespace vok::cli {

// Answers trend over a log set as a table with one row per time bucket. One reading of the set
// fills the tally, the chosen codes become column groups, and BuildTrend turns both into bucket
// counts. With ByMachine that last step is repeated over each machine's own tally, so a row
// carries a block of cells per machine ahead of the overall total. Failures to open, read or
// bucket the set return before the header is written, so they leave no partial table in Out.
TRunResult RunSetTrend(const TRequest& Request, TStandardOutput& Out) {
    TDateRange Range;
    TOpenedSet Opened;
    if (std::optional<TRunResult> Failure = OpenSetOfPeriod(Request, Range, Opened))
        return std::move(*Failure);
    // The columns need the period's summary, ranked in the set's time order: the same reading
    // gives it beside the buckets. Named codes need only the buckets. Both in constant memory.
    const TTrendPeriod Period = TrendPeriodOf(Request, Range);
    const TSetReadOptions Options = SetReadOptionsOf(Request);
    TSetSummary Summary;
    TSetTrend Tally;
    std::vector<TSkippedFile> Skipped;
    if (Request.TrendCodes.empty()) {
        if (std::optional<std::string> Failure = SummariseAndTallyLogSet(
                Opened.Set, Range, Period, Request.ByMachine, Options, Summary, Tally))
            return TRunResult::Failed(Opened.Notes + *Failure);
        // Both branches leave the skipped files in Skipped, so the check and the status text below
        // need not know which reading ran.
        Skipped = Summary.Skipped;
    } else if (std::optional<std::string> Failure =
                   TallyLogSet(Opened.Set, Period, Request.ByMachine, Options, Tally, Skipped)) {
        // The notes go in front because a failed run never reaches SetStatusText, which carries
        // them otherwise.
        return TRunResult::Failed(Opened.Notes + *Failure);
    }
    if (std::optional<TRunResult> Failure = CheckSomeRead(Opened, Skipped))
        return std::move(*Failure);

    TSummaryOptions Top;
    Top.Top = Request.TrendTop;
    const TTrendColumnsChosen Columns =
        Request.TrendCodes.empty()
            ? TopColumns(Tally, Summary.Summary, ShownSummaryRows(Summary.Summary, Top))
            : NamedColumns(Tally, Request.TrendCodes);
    const TTrend Trend =
        BuildTrend(Tally.Tally, Period, Request.By, TTrendColumns{Columns.Groups, std::nullopt});
    if (Trend.TooManyBuckets)
        return TRunResult::Failed(TooManyBucketsText(Trend));

    // Per machine, the same buckets and columns over its own records.
    std::vector<TTrend> PerMachine;
    if (Request.ByMachine) {
        // Trend's own days and size are used instead of Request.By, so that a machine's tally is
        // not sized by itself and row B covers the same dates in both.
        const TTrendPeriod Covered{Range, Trend.FirstDay, Trend.LastDay};
        for (const TTrendTally& Own : Tally.Machines) {
            PerMachine.push_back(
                BuildTrend(Own, Covered, Trend.Size, TTrendColumns{Columns.Groups, std::nullopt}));
            // The element is emptied, not removed, so PerMachine stays in step with the machines.
            // The row loop knows it by its bucket count and writes zeros instead of indexing it.
            if (PerMachine.back().BucketCount() != Trend.BucketCount())
                PerMachine.back() = TTrend{}; // a machine without a record in the period
        }
    }

    std::vector<std::string> Names = {"bucket"};
    // Titles first and Other last is the order in which the row loop counts K. Titles A and B with
    // the prefix "m/" give counts/m/A, counts/m/B and counts/m/Other.
    const auto AddGroup = [&Names, &Columns](const std::string& Prefix) {
        for (const std::string& Title : Columns.Titles)
            Names.push_back("counts/" + Prefix + Title);
        Names.push_back("counts/" + Prefix + "Other");
    };
    if (Request.ByMachine) {
        // The names follow Opened.Set.Machines but the cells follow Tally.Machines, so both must
        // have the same length and order or the cells no longer match their headings.
        for (const std::string& Machine : Opened.Set.Machines) {
            AddGroup(Machine + "/");
            Names.push_back("counts/" + Machine + "/total");
        }
    } else {
        AddGroup("");
    }
    Names.emplace_back("total");
    const TTableWriter Writer(Request.Format, Names, true);
    Out.Write(Writer.Header());

    // The extra column is Other: with three own columns K runs from 0 to 3, and K = 3 fills it.
    const std::size_t CodeColumns = Trend.OwnColumns + 1;
    // Sized once, so no text moves while a row is built. Two machines and three codes need 1 + 2 *
    // (3 + 1 + 1) + 1 = 12 cells, and Put must be called exactly that often per row.
    std::vector<std::string> Texts(Names.size());
    std::vector<TCell> Cells(Names.size());
    std::string Line;
    for (std::size_t B = 0; B < Trend.BucketCount(); ++B) {
        // Write would drop the rows anyway once the reader is gone or a write failed; leaving here
        // saves building them.
        if (Out.State() != TStandardOutput::TState::Open)
            break;
        std::size_t At = 0;
        const auto Put = [&](std::string Text, bool Number) {
            Texts[At] = std::move(Text);
            Cells[At] = Number ? TCell::Num(Texts[At]) : TCell::Of(Texts[At]);
            ++At;
        };
        Put(DayText(Trend.Starts[B]), false);
        if (Request.ByMachine) {
            for (const TTrend& Own : PerMachine) {
                const bool Any = Own.BucketCount() == Trend.BucketCount();
                for (std::size_t K = 0; K < CodeColumns; ++K)
                    Put(DecimalText(Any ? Own.CountAt(B, K) : 0), true);
                Put(DecimalText(Any ? Own.Totals[B] : 0), true);
            }
        } else {
            for (std::size_t K = 0; K < CodeColumns; ++K)
                Put(DecimalText(Trend.CountAt(B, K)), true);
        }
        Put(DecimalText(Trend.Totals[B]), true);
        Line.clear();
        Writer.AppendRow(Line, Cells);
        Out.Write(Line);
    }
    return FinishOutput(Out, SetStatusText(Opened, Skipped, TrendStatusText(Trend)));
}

} // namespace vok::cli
