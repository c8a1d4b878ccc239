// SPDX-License-Identifier: GPL-3.0-or-later
#include "summary_table.h"

#include "command_support.h"
#include "commands.h"
#include "follow_commands.h"
#include "row_output.h"
#include "set_commands.h"

#include "query/decimal.h"
#include "query/table_format.h"
#include "query/trend.h"

namespace vok::cli {

namespace {

// A description may hold tabs (the columns after the seventh are part of it), so tab-separated
// lines put it last, where a reader can take the rest of the line; CSV and JSON name or quote
// every field and keep the window's order.
bool DescriptionLast(const TRequest& Request) {
    return Request.Context && Request.Format == TTableFormat::Tsv;
}

// The names must stand in the order in which WriteSummaryRows fills its cells, so the two change
// together. With context, tab-separated output ends in change_percent, description; the other
// formats have description fourth, right after source.
std::vector<std::string> ColumnNames(const TRequest& Request) {
    std::vector<std::string> Names = {"code", "count", "source"};
    if (Request.Context) {
        for (const char* Name :
             {"share_percent", "first_seen", "last_seen", "previous", "change", "change_percent"})
            Names.emplace_back(Name);
    }
    // The position is taken only after the context names are in, because growing the vector would
    // invalidate the iterator.
    const auto At = DescriptionLast(Request) ? Names.end() : Names.begin() + 3;
    Names.insert(At, "description");
    return Names;
}

// Trend is null when no context was asked for, and Groups is then empty and not read. Otherwise
// Groups[K] belongs to the row Table.Shown[K], so both callers fill it in that order.
void WriteSummaryRows(const TRequest& Request, const TShownSummary& Table, const TTrend* Trend,
                      const std::vector<std::uint32_t>& Groups, TStandardOutput& Out,
                      std::string& Status);

} // namespace

std::optional<TRunResult> WriteSummaryTable(const TRequest& Request, const TDateRange& Range,
                                            TStandardOutput& Out, std::string& Status) {
    // Both stream the file in constant memory. The context needs every group's days and the
    // previous period, which the trend tally of the same reading holds: its trend by months (the
    // fewest buckets), with no code in a column of its own.
    TShownSummary Table;
    // Stays empty without context. Passed on as a null pointer, that tells WriteSummaryRows to
    // leave the context cells out, matching the header from ColumnNames.
    std::optional<TTrend> Trend;
    std::vector<std::uint32_t> Groups;
    if (Request.Context) {
        const TTrendPeriod Period = TrendPeriodOf(Request, Range);
        TFileTrend Tally;
        if (std::optional<TRunResult> Failure =
                TallyFile(Request, Period, Request.Rows, Table, Tally))
            return Failure;
        Trend = BuildTrend(Tally.Tally, Period, TBucketSize::Month, {});
        // One group per shown row, found by its code text; rows that are not shown need none, as
        // no context is written for them.
        for (const std::size_t Row : Table.Shown)
            Groups.push_back(Tally.FindGroup(Table.Summary[Row].CodeText));
    } else if (std::optional<TRunResult> Failure = SummariseFile(Request, Range, Table)) {
        return Failure;
    }
    WriteSummaryRows(Request, Table, Trend ? &*Trend : nullptr, Groups, Out, Status);
    return std::nullopt;
}

// Prepares the same table, trend and groups as WriteSummaryTable, but from a tally already in
// memory, so there is no reading that could fail and nothing to return.
void WriteSummaryOfTally(const TRequest& Request, const TDateRange& Range, const TListTally& Tally,
                         TStandardOutput& Out, std::string& Status) {
    const TShownSummary Table = ShownSummaryOf(Tally.Summary(), Request.Rows);
    std::optional<TTrend> Trend;
    std::vector<std::uint32_t> Groups;
    if (Request.Context) {
        Trend = BuildTrend(Tally.Tally(), TrendPeriodOf(Request, Range), TBucketSize::Month, {});
        for (const std::size_t Row : Table.Shown)
            Groups.push_back(Tally.FindGroup(Table.Summary[Row].CodeText));
    }
    WriteSummaryRows(Request, Table, Trend ? &*Trend : nullptr, Groups, Out, Status);
}

namespace {

// The header is written even when no row is shown, so an empty period still gives a table with its
// column names. Cells are built in two steps, the fixed ones and then those of the context, with
// the description put in last at its place.
void WriteSummaryRows(const TRequest& Request, const TShownSummary& Table, const TTrend* Trend,
                      const std::vector<std::uint32_t>& Groups, TStandardOutput& Out,
                      std::string& Status) {
    const TTableWriter Writer(Request.Format, ColumnNames(Request));
    Out.Write(Writer.Header());
    std::string Line;
    std::string Count;
    std::vector<TCell> Cells;
    for (std::size_t K = 0; K < Table.Shown.size(); ++K) {
        const TSummaryRec& Row = Table.Summary[Table.Shown[K]];
        Count = DecimalText(Row.Count);
        Cells = {TCell::Of(Row.CodeText), TCell::Num(Count), TCell::Of(Row.Source)};
        // Declared outside the if because the cells are made from its texts, which must last until
        // WriteRow has used them.
        TCodeContext Context;
        if (Trend) {
            Context = CodeContextOf(*Trend, Groups[K]);
            // ChangePercent then holds a word instead of a number, so it has to go out as a text
            // cell.
            const bool New = Context.ChangePercent == NewCodeText;
            Cells.insert(Cells.end(), {TCell::Num(Context.Share), TCell::Of(Context.FirstSeen),
                                       TCell::Of(Context.LastSeen), TCell::Num(Context.Previous),
                                       TCell::Num(Context.Change),
                                       New ? TCell::Of(Context.ChangePercent)
                                           : TCell::Num(Context.ChangePercent)});
        }
        // Must come after the context cells: only then is end() the last column, and begin() + 3
        // is the place ColumnNames uses in the other case.
        Cells.insert(DescriptionLast(Request) ? Cells.end() : Cells.begin() + 3,
                     TCell::Of(Row.Description));
        WriteRow(Out, Writer, Line, Cells);
    }
    // The figures come from the table and not from the rows written, so the status is the same if
    // the output closed midway.
    Status = SummaryStatusText(Table.Total, Table.Summary.size(), Table.Shown.size(),
                               Table.FirstDate, Table.LastDate);
}

} // namespace

// Follow is tested first because it applies to sets and single files alike. Those branches receive
// the request with its period still unresolved; only the plain single-file path resolves it here.
TRunResult RunSummary(const TRequest& Request, TStandardOutput& Out) {
    if (Request.Follow)
        return IsSetRequest(Request) ? FollowSetSummary(Request, Out) : FollowSummary(Request, Out);
    if (IsSetRequest(Request))
        return RunSetSummary(Request, Out);
    const std::optional<TDateRange> Range = ResolvePeriod(Request.Period);
    if (!Range)
        return TRunResult::Failed(InvalidRangeMessage);
    std::string Status;
    if (std::optional<TRunResult> Failure = WriteSummaryTable(Request, *Range, Out, Status))
        return std::move(*Failure);
    return FinishOutput(Out, std::move(Status));
}

} // namespace vok::cli
