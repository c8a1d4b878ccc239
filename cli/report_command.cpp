// SPDX-License-Identifier: GPL-3.0-or-later
#include "command_support.h"
#include "commands.h"
#include "health_support.h"
#include "set_commands.h"

#include "query/health_report.h"
#include "query/report.h"
#include "query/report_input.h"
#include "query/report_writer.h"

#include <optional>
#include <string_view>
#include <vector>

namespace vok::cli {

TRunResult RunReport(const TRequest& Request, TStandardOutput& Out) {
    if (IsSetRequest(Request))
        return RunSetReport(Request, Out);
    // The health section's reading of the file comes first, in constant memory: the summary's
    // then keeps its long records alone, rather than beside a second reading's buffers.
    std::optional<THealth> Health;
    if (Request.HealthSection) {
        const std::optional<TDateRange> Range = ResolvePeriod(Request.Period);
        if (!Range)
            return TRunResult::Failed(InvalidRangeMessage);
        Health.emplace();
        if (std::optional<TRunResult> Failure = HealthOfPeriod(Request, *Range, *Health))
            return std::move(*Failure);
    }
    TShownSummary Table;
    if (std::optional<TRunResult> Failure = SummariseForPeriod(Request, Table))
        return std::move(*Failure);

    if (Table.Shown.empty())
        return TRunResult::Failed(NothingToReportText(Table.Total));

    // The rows refer to the summary's texts, which stay where the reading put them until the
    // report is written: a long record is held once.
    const std::vector<TReportRowView> Rows = ReportRowViewsOf(Table.Summary, Table.Shown);
    TReportBytes Bytes =
        ReportBytesOf(GatherReportInput(Request.File,
                                        TAnalysisFigures{.Summary = Table.Summary,
                                                         .Total = Table.Total,
                                                         .FirstDate = Table.FirstDate,
                                                         .LastDate = Table.LastDate},
                                        Request.Rows.NonRecoverableOnly, {}, ReportTimestampNow()),
                      Rows);
    if (Health)
        Bytes.Append(HealthReportText(*Health));
    const std::vector<std::string_view> Pieces = Bytes.Pieces();

    if (Request.OutputPath == StandardOutputPath) {
        for (const std::string_view Piece : Pieces)
            Out.Write(Piece);
        return FinishOutput(Out, {});
    }
    const TReportWriteResult Written =
        WriteReportFile(Request.OutputPath, TReportPieces(Pieces), Request.File);
    if (!Written.Saved())
        return TRunResult::Failed(Written.Message);
    return TRunResult::Done(ReportSavedText(Request.OutputPath, Written));
}

} // namespace vok::cli
