// SPDX-License-Identifier: GPL-3.0-or-later
#include "command_support.h"
#include "commands.h"
#include "set_commands.h"
#include "trend_columns.h"

#include "query/calendar.h"
#include "query/decimal.h"
#include "query/table_format.h"
#include "query/trend.h"

namespace vok::cli {

TRunResult RunTrend(const TRequest& Request, TStandardOutput& Out) {
    if (IsSetRequest(Request))
        return RunSetTrend(Request, Out);
    const std::optional<TDateRange> Range = ResolvePeriod(Request.Period);
    if (!Range)
        return TRunResult::Failed(InvalidRangeMessage);
    // One reading of the file gives both the columns (the period's summary ranks the codes) and
    // the buckets (the tally holds every group's days), so the file is never loaded.
    const TTrendPeriod Period = TrendPeriodOf(Request, *Range);
    TSummaryOptions Rows;
    Rows.Top = Request.TrendTop;
    TShownSummary Table;
    TFileTrend Tally;
    if (std::optional<TRunResult> Failure = TallyFile(Request, Period, Rows, Table, Tally))
        return std::move(*Failure);

    const TTrendColumnsChosen Columns = Request.TrendCodes.empty()
                                            ? TopColumns(Tally, Table.Summary, Table.Shown)
                                            : NamedColumns(Tally, Request.TrendCodes);
    const TTrend Trend =
        BuildTrend(Tally.Tally, Period, Request.By, TTrendColumns{Columns.Groups, std::nullopt});
    if (Trend.TooManyBuckets)
        return TRunResult::Failed(TooManyBucketsText(Trend));

    // The code columns nest under "counts" in JSON, so that no code can meet another field.
    std::vector<std::string> Names = {"bucket"};
    for (const std::string& Title : Columns.Titles)
        Names.push_back("counts/" + Title);
    Names.emplace_back("counts/Other");
    Names.emplace_back("total");
    const TTableWriter Writer(Request.Format, Names, true);
    Out.Write(Writer.Header());

    const std::size_t CodeColumns = Trend.OwnColumns + 1;
    std::vector<std::string> Texts(CodeColumns + 2);
    std::vector<TCell> Cells(CodeColumns + 2);
    std::string Line;
    for (std::size_t B = 0; B < Trend.BucketCount(); ++B) {
        if (Out.State() != TStandardOutput::TState::Open)
            break;
        Texts[0] = DayText(Trend.Starts[B]);
        Cells[0] = TCell::Of(Texts[0]);
        for (std::size_t K = 0; K < CodeColumns; ++K) {
            Texts[K + 1] = DecimalText(Trend.CountAt(B, K));
            Cells[K + 1] = TCell::Num(Texts[K + 1]);
        }
        Texts.back() = DecimalText(Trend.Totals[B]);
        Cells.back() = TCell::Num(Texts.back());
        Line.clear();
        Writer.AppendRow(Line, Cells);
        Out.Write(Line);
    }
    return FinishOutput(Out, TrendStatusText(Trend));
}

} // namespace vok::cli
