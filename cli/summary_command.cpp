#include "command_support.h"
#include "commands.h"

#include "query/decimal.h"

namespace vok::cli {

TRunResult RunSummary(const TRequest& Request, TStandardOutput& Out) {
    const std::optional<TDateRange> Range = ResolvePeriod(Request.Period);
    if (!Range)
        return TRunResult::Failed(InvalidRangeMessage);
    TErrorList Errors;
    if (std::optional<std::string> Failure = LoadLog(Request.File, Errors))
        return TRunResult::Failed(std::move(*Failure));

    const TShownSummary Table = BuildShownSummary(Errors, *Range, Request.Rows);
    std::string Line;
    for (const std::size_t Index : Table.Shown) {
        const TSummaryRec& Row = Table.Summary[Index];
        Line.assign(Row.CodeText);
        Line += '\t';
        AppendDecimal(Line, Row.Count);
        Line += '\t';
        Line += Row.Source;
        Line += '\t';
        Line += Row.Description;
        Line += '\n';
        Out.Write(Line);
    }
    return FinishOutput(Out,
                        SummaryStatusText(Table.Total, Table.Summary.size(), Table.Shown.size(),
                                          Table.FirstDate, Table.LastDate));
}

} // namespace vok::cli
