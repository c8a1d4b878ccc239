// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What one run of `vok` was asked to do, checked and typed.

#include "log/day_number.h"
#include "query/detail_search.h"
#include "query/health.h"
#include "query/period.h"
#include "query/report.h"
#include "query/summary_rows.h"
#include "query/table_format.h"
#include "query/trend.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vok::cli {

enum class TCommand { Summary, Search, Report, Trend, Health };

// How often `vok summary --follow` prints the summary again at most, by default.
inline constexpr std::int32_t DefaultFollowEverySeconds = 5;

// The code columns of `vok trend`: the period's top codes by default, or the codes named.
inline constexpr std::int32_t DefaultTrendColumns = 10;
inline constexpr std::int32_t MaxTrendColumns = 100;

struct TRequest {
    TCommand Command = TCommand::Summary;
    std::string File;               // the first FILE
    std::vector<std::string> Files; // every FILE, in order: more than one, or a folder, is a set
    std::vector<std::string> Globs; // a set's folders: the names of logs; none for the default
    std::optional<std::string> MachineFrom; // a set: the machine out of each path
    bool KeepGoing = false; // a set: a file that cannot be read is left out and named
    bool ByMachine = false; // one row (or column group) per machine
    TPeriodChoice Period;
    TSummaryOptions Rows;                       // summary and report
    std::string Code;                           // search; trimmed, empty for no filter
    std::string Keyword;                        // search; trimmed, empty for no filter
    std::optional<std::string> Pattern;         // search by --regex (then no Keyword); as given
    bool CaseSensitive = false;                 // search; the pattern's letters as written
    std::size_t Limit = MaxDetailRows;          // search; 0 for no limit
    std::string OutputPath = DefaultReportName; // report; "-" for standard output

    TTableFormat Format = TTableFormat::Tsv;     // summary, search and trend
    bool Context = false;                        // summary: share, first and last seen, change
    std::vector<std::string> TrendCodes;         // trend: the columns named; none: the top codes
    std::int32_t TrendTop = DefaultTrendColumns; // trend
    TBucketSize By = TBucketSize::Auto;          // trend
    bool Follow = false;                         // summary and search: go on as the log grows
    std::int32_t EverySeconds = DefaultFollowEverySeconds; // summary --follow: at most this often
    THealthOptions Health;                                 // health, and report --health
    bool HealthSection = false; // report: the health figures after the table
};

inline constexpr const char* StandardOutputPath = "-";

} // namespace vok::cli
