// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which rows of a summary are shown, and the summary's status text.

#include "log/summary.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vok {

inline constexpr std::int32_t DefaultTopRows = 20;
inline constexpr std::int32_t MinTopRows = 1;
inline constexpr std::int32_t MaxTopRows = 10000;
inline constexpr std::int32_t NonRecoverableAbove = 1000;

struct TSummaryOptions {
    std::int32_t Top = DefaultTopRows; // row limit unless ShowAll
    bool ShowAll = false;
    bool NonRecoverableOnly = false; // only codes above 1000; applied before the limit
};

// Indices into Summary of the rows shown, in its order.
std::vector<std::size_t> ShownSummaryRows(const TSummaryList& Summary,
                                          const TSummaryOptions& Options);

inline constexpr const char* NoErrorsInRangeText =
    "No errors found within the specified date range.";

// "No errors found within the specified date range." when Total is 0, else
// "Num of errors: %d   Unique errors: %d   Showing top %d from %s to %s".
std::string SummaryStatusText(std::int64_t Total, std::size_t UniqueCount, std::size_t ShownCount,
                              std::string_view FirstDate, std::string_view LastDate);

} // namespace vok
