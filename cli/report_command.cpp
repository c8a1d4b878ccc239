#include "atomic_file.h"
#include "command_support.h"
#include "commands.h"

#include "query/report.h"

namespace vok::cli {

namespace {

std::string NothingToReport(const TShownSummary& Table) {
    if (Table.Total == 0)
        return "Nothing to report: no errors found within the specified date range.";
    return "Nothing to report: no non-recoverable errors (code > 1000) within the specified date "
           "range.";
}

} // namespace

TRunResult RunReport(const TRequest& Request, TStandardOutput& Out) {
    TErrorList Errors;
    TDateRange Range;
    if (std::optional<TRunResult> Failure = LoadForPeriod(Request, Errors, Range))
        return std::move(*Failure);

    const TShownSummary Table = BuildShownSummary(Errors, Range, Request.Rows);
    if (Table.Shown.empty())
        return TRunResult::Failed(NothingToReport(Table));

    TReportInput Input;
    Input.LoadedFile = Request.File;
    Input.Total = Table.Total;
    Input.UniqueCount = Table.Summary.size();
    Input.FirstDate = Table.FirstDate;
    Input.LastDate = Table.LastDate;
    Input.NonRecoverableOnly = Request.Rows.NonRecoverableOnly;
    Input.Generated = ReportTimestampNow();
    Input.Rows = ReportRowsOf(Table.Summary, Table.Shown);
    const std::string Text = ReportText(Input);

    if (Request.OutputPath == StandardOutputPath) {
        Out.Write(Text);
        return FinishOutput(Out, {});
    }
    if (std::optional<std::string> Failure = WriteFileAtomically(Request.OutputPath, Text))
        return TRunResult::Failed(std::move(*Failure));
    return TRunResult::Done("Report saved to " + Request.OutputPath);
}

} // namespace vok::cli
