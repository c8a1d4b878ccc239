// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What `vok trend` shows of a list, for one file and for a set alike: the code columns it draws
// and the texts it ends with.

#include "command_support.h"

#include "log/error_list.h"
#include "query/period.h"
#include "query/streamed_trend.h"
#include "query/trend.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace vok::cli {

inline constexpr std::uint32_t NoGroup = std::numeric_limits<std::uint32_t>::max();

struct TTrendColumnsChosen {
    std::vector<std::uint32_t> Groups; // NoGroup for a code that no record of the list has
    std::vector<std::string> Titles;
};

// The codes named with --code, in their order, each its own group (the command line has refused
// two that name one code).
TTrendColumnsChosen NamedColumns(const TErrorList& Errors, const std::vector<std::string>& Codes);

// The period's most frequent codes, as the summary ranks them.
TTrendColumnsChosen TopColumns(const TErrorList& Errors, const TDateRange& Range, std::int32_t Top);

// The same two over a streamed file: its tally's groups, and the rows its summary shows.
TTrendColumnsChosen NamedColumns(const TFileTrend& Trend, const std::vector<std::string>& Codes);
TTrendColumnsChosen TopColumns(const TFileTrend& Trend, const TShownSummary& Table);

std::string TooManyBucketsText(const TTrend& Trend);
std::string TrendStatusText(const TTrend& Trend);

} // namespace vok::cli
