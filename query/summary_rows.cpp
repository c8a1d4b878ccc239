// SPDX-License-Identifier: GPL-3.0-or-later
#include "summary_rows.h"

#include "decimal.h"

#include <limits>

namespace vok {

// Picks the rows of a summary to show and words the line that sums them up. Rows are returned as
// ascending indices rather than copies, so the summary's order is kept and nothing here changes
// it.
std::vector<std::size_t> ShownSummaryRows(const TSummaryList& Summary,
                                          const TSummaryOptions& Options) {
    // A Top of zero or less gives a limit of 0 and so no rows; cast directly, a negative value
    // would become a huge size_t.
    const std::size_t Limit =
        Options.ShowAll ? static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())
                        : static_cast<std::size_t>(Options.Top > 0 ? Options.Top : 0);
    std::vector<std::size_t> Shown;
    for (std::size_t Index = 0; Index < Summary.size(); ++Index) {
        // The filter comes before the limit: codes passed over do not use it up.
        if (Options.NonRecoverableOnly && Summary[Index].Code <= NonRecoverableAbove)
            continue;
        if (Shown.size() >= Limit)
            break;
        Shown.push_back(Index);
    }
    return Shown;
}

std::string SummaryStatusText(std::int64_t Total, std::size_t UniqueCount, std::size_t ShownCount,
                              std::string_view FirstDate, std::string_view LastDate) {
    // Without errors the dates and the other counts are not read.
    if (Total == 0)
        return NoErrorsInRangeText;
    std::string Text = "Num of errors: ";
    AppendDecimal(Text, Total);
    Text += "   Unique errors: ";
    AppendDecimal(Text, UniqueCount);
    Text += "   Showing top ";
    AppendDecimal(Text, ShownCount);
    Text += " from ";
    Text += FirstDate;
    Text += " to ";
    Text += LastDate;
    return Text;
}

} // namespace vok
