// SPDX-License-Identifier: GPL-3.0-or-later
#include "command_support.h"
#include "commands.h"
#include "health_support.h"
#include "set_commands.h"

#include "query/health_report.h"
#include "query/report.h"
#include "query/report_input.h"
#include "query/report_writer.h"

namespace vok::cli {

TRunResult RunReport(const TRequest& Request, TStandardOutput& Out) {
    if (IsSetRequest(Request))
        return RunSetReport(Request, Out);
    TShownSummary Table;
    if (std::optional<TRunResult> Failure = SummariseForPeriod(Request, Table))
        return std::move(*Failure);

    if (Table.Shown.empty())
        return TRunResult::Failed(NothingToReportText(Table.Total));

    TReportInput Input =
        GatherReportInput(Request.File,
                          TAnalysisFigures{.Summary = Table.Summary,
                                           .Total = Table.Total,
                                           .FirstDate = Table.FirstDate,
                                           .LastDate = Table.LastDate},
                          Request.Rows.NonRecoverableOnly, ReportRowsOf(Table.Summary, Table.Shown),
                          ReportTimestampNow());
    // The input holds copies of the rows' texts: the summary, a long line among its texts, goes
    // before the text is made, and the input after, so that a long record is held twice at most.
    Table = TShownSummary{};
    std::string Text = ReportText(Input);
    Input = TReportInput{};
    std::string HealthSection;
    if (Request.HealthSection) {
        // A second reading of the file, in constant memory as the first.
        THealth Health;
        const std::optional<TDateRange> Range = ResolvePeriod(Request.Period);
        if (!Range)
            return TRunResult::Failed(InvalidRangeMessage);
        if (std::optional<TRunResult> Failure = HealthOfPeriod(Request, *Range, Health))
            return std::move(*Failure);
        HealthSection = HealthReportText(Health);
    }
    Text += HealthSection;

    if (Request.OutputPath == StandardOutputPath) {
        Out.Write(Text);
        return FinishOutput(Out, {});
    }
    const TReportWriteResult Written = WriteReportFile(Request.OutputPath, Text, Request.File);
    if (!Written.Saved())
        return TRunResult::Failed(Written.Message);
    return TRunResult::Done(ReportSavedText(Request.OutputPath, Written));
}

} // namespace vok::cli
