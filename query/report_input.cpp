// SPDX-License-Identifier: GPL-3.0-or-later
#include "report_input.h"

#include <utility>

namespace vok {

// The names and dates arrive as views and are copied, so the result stays valid after the analysis
// is run again or dropped.
TReportInput GatherReportInput(std::string_view LoadedFile, const TAnalysisFigures& Analysis,
                               bool NonRecoverableOnly, std::vector<TReportRow> ShownRows,
                               std::string Generated) {
    TReportInput Input;
    Input.LoadedFile = std::string(LoadedFile);
    Input.Total = Analysis.Total;
    Input.UniqueCount = Analysis.Summary.size();
    Input.FirstDate = std::string(Analysis.FirstDate);
    Input.LastDate = std::string(Analysis.LastDate);
    Input.NonRecoverableOnly = NonRecoverableOnly;
    // Generated and ShownRows were taken by value, so moving them here spares a second copy of
    // possibly very long descriptions.
    Input.Generated = std::move(Generated);
    Input.Rows = std::move(ShownRows);
    return Input;
}

} // namespace vok
