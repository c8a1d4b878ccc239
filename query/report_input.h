// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a report states, gathered in one place for the window and the command line.

#include "report.h"

#include "log/summary.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vok {

// The figures of one analysis, as the last run of Analyze (or a command) left them.
struct TAnalysisFigures {
    const TSummaryList& Summary; // every code of the period, whatever the display shows
    std::int64_t Total = 0;      // records of the period
    std::string_view FirstDate;
    std::string_view LastDate;
};

// The header and table of a report of LoadedFile: the figures of Analysis, the rows shown (in
// order) under the non-recoverable setting, stamped with Generated. "Unique Errors" counts every
// code of the summary, not only the rows shown.
TReportInput GatherReportInput(std::string_view LoadedFile, const TAnalysisFigures& Analysis,
                               bool NonRecoverableOnly, std::vector<TReportRow> ShownRows,
                               std::string Generated);

} // namespace vok
