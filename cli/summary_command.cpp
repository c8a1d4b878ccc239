#include "command_support.h"
#include "commands.h"

#include "query/decimal.h"

namespace vok::cli {

TRunResult RunSummary(const TRequest& Request, TStandardOutput& Out) {
    TShownSummary Table;
    if (std::optional<TRunResult> Failure = SummariseForPeriod(Request, Table))
        return std::move(*Failure);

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
