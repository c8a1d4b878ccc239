// SPDX-License-Identifier: GPL-3.0-or-later
#include "trend_columns.h"

#include "command_support.h"

#include "query/calendar.h"
#include "query/decimal.h"

namespace vok::cli {

TTrendColumnsChosen NamedColumns(const TErrorList& Errors, const std::vector<std::string>& Codes) {
    TTrendColumnsChosen Chosen;
    for (const std::string& Code : Codes) {
        Chosen.Groups.push_back(Errors.FindGroup(Code).value_or(NoGroup));
        Chosen.Titles.push_back(Code);
    }
    return Chosen;
}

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

TTrendColumnsChosen NamedColumns(const TFileTrend& Trend, const std::vector<std::string>& Codes) {
    TTrendColumnsChosen Chosen;
    for (const std::string& Code : Codes) {
        Chosen.Groups.push_back(Trend.FindGroup(Code));
        Chosen.Titles.push_back(Code);
    }
    return Chosen;
}

TTrendColumnsChosen TopColumns(const TFileTrend& Trend, const TShownSummary& Table) {
    TTrendColumnsChosen Chosen;
    for (const std::size_t Row : Table.Shown) {
        Chosen.Groups.push_back(Trend.FindGroup(Table.Summary[Row].CodeText));
        Chosen.Titles.emplace_back(Table.Summary[Row].CodeText);
    }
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

} // namespace vok::cli
