// SPDX-License-Identifier: GPL-3.0-or-later
#include "command_support.h"
#include "commands.h"
#include "set_commands.h"

#include "query/calendar.h"
#include "query/decimal.h"
#include "query/table_format.h"
#include "query/trend.h"

#include <limits>

namespace vok::cli {

namespace {

constexpr std::uint32_t NoGroup = std::numeric_limits<std::uint32_t>::max();

struct TTrendColumnsChosen {
    std::vector<std::uint32_t> Groups; // NoGroup for a code that no record of the file has
    std::vector<std::string> Titles;
};

// The codes named with --code, in their order, each its own group (the command line has refused
// two that name one code).
TTrendColumnsChosen NamedColumns(const TErrorList& Errors, const std::vector<std::string>& Codes) {
    TTrendColumnsChosen Chosen;
    for (const std::string& Code : Codes) {
        Chosen.Groups.push_back(Errors.FindGroup(Code).value_or(NoGroup));
        Chosen.Titles.push_back(Code);
    }
    return Chosen;
}

// The period's most frequent codes, as the summary ranks them.
TTrendColumnsChosen TopColumns(const TErrorList& Errors, const TDateRange& Range,
                               std::int32_t Top) {
    TSummaryOptions Options;
    Options.Top = Top;
    const TShownSummary Table = BuildShownSummary(Errors, Range, Options);
    TTrendColumnsChosen Chosen;
    Chosen.Groups = GroupsOfRows(Errors, Table.Summary, Table.Shown);
    for (const std::size_t Row : Table.Shown)
        Chosen.Titles.emplace_back(Table.Summary[Row].CodeText);
    return Chosen;
}

std::string TooManyBucketsText(const TTrend& Trend) {
    std::string Text = "Too many buckets: the period spans ";
    AppendDecimal(Text, std::int64_t{Trend.LastDay} - Trend.FirstDay + 1);
    Text += " days, more than ";
    AppendDecimal(Text, MaxBuckets);
    Text += " buckets by ";
    Text += BucketSizeName(Trend.Size);
    Text += "; choose a larger --by or a shorter period.";
    return Text;
}

std::string TrendStatusText(const TTrend& Trend) {
    if (Trend.BucketCount() == 0)
        return NoErrorsInRangeText;
    std::string Text = "Num of errors: ";
    AppendDecimal(Text, Trend.Total);
    Text += "   Buckets: ";
    AppendDecimal(Text, Trend.BucketCount());
    Text += " by ";
    Text += BucketSizeName(Trend.Size);
    Text += " from ";
    Text += DayText(Trend.FirstDay);
    Text += " to ";
    Text += DayText(Trend.LastDay);
    return Text;
}

} // namespace

TRunResult RunTrend(const TRequest& Request, TStandardOutput& Out) {
    if (IsSetRequest(Request))
        return RunSetTrend(Request, Out);
    TErrorList Errors;
    TDateRange Range;
    if (std::optional<TRunResult> Failure = LoadForPeriod(Request, Errors, Range))
        return std::move(*Failure);

    const TTrendColumnsChosen Columns = Request.TrendCodes.empty()
                                            ? TopColumns(Errors, Range, Request.TrendTop)
                                            : NamedColumns(Errors, Request.TrendCodes);
    const TTrend Trend = BuildTrend(Errors, TrendPeriodOf(Request, Range), Request.By,
                                    TTrendColumns{Columns.Groups, std::nullopt});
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
