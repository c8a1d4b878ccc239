#pragma once
// What one run of `vok` was asked to do, checked and typed.

#include "log/day_number.h"
#include "query/detail_search.h"
#include "query/period.h"
#include "query/report.h"
#include "query/summary_rows.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace vok::cli {

enum class TCommand { Summary, Search, Report };

// The period as given: resolved into day bounds only when the command runs, because "past N days"
// counts back from the local date of that moment.
struct TPeriodChoice {
    enum class TWay { PastDays, Explicit, AllDates };
    TWay Way = TWay::PastDays;
    std::int32_t Days = DefaultPastDays;
    std::optional<TCalendarDate> Today; // local today when not given
    std::optional<TCalendarDate> From;  // a side left out has no bound
    std::optional<TCalendarDate> To;
};

struct TRequest {
    TCommand Command = TCommand::Summary;
    std::string File;
    TPeriodChoice Period;
    TSummaryOptions Rows;                       // summary and report
    std::string Code;                           // search; trimmed, empty for no filter
    std::string Keyword;                        // search; trimmed, empty for no filter
    std::size_t Limit = MaxDetailRows;          // search; 0 for no limit
    std::string OutputPath = DefaultReportName; // report; "-" for standard output
};

inline constexpr const char* StandardOutputPath = "-";

} // namespace vok::cli
