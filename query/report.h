// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The text report of a summary as it is shown.

#include "log/summary.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace vok {

inline constexpr const char* ReportTitle = "VOK - ERRORS Log Summary Report";
inline constexpr const char* DefaultReportName = "VOK_Report.txt";
inline constexpr const char* NothingToSaveText =
    "Nothing to save - load a file and run Analyze first.";

// The four cells of one shown summary row: "Err#", "Freq.", "Source", "Error Description".
struct TReportRow {
    std::string CodeText;
    std::string Count;
    std::string Source;
    std::string Description;
};

struct TReportInput {
    std::string LoadedFile;
    std::int64_t Total = 0;      // records of the analysed period
    std::size_t UniqueCount = 0; // every code of the period, whatever is shown
    std::string FirstDate;
    std::string LastDate;
    bool NonRecoverableOnly = false;
    std::string Generated;        // the time stamp, see ReportTimestamp
    std::vector<TReportRow> Rows; // the rows shown, in order
};

// The report's lines, title first, without line ends.
std::vector<std::string> ReportLines(const TReportInput& Input);
// The lines joined, each ending in CR LF; no byte-order mark.
std::string ReportText(const TReportInput& Input);

// "yyyy-mm-dd hh:nn:ss" with each colon replaced by TimeSeparator.
std::string ReportTimestamp(const std::tm& LocalTime, std::string_view TimeSeparator);
// The user's regional time separator (":" unless they changed it).
std::string LocaleTimeSeparator();
// The separator a POSIX time format (nl_langinfo T_FMT, such as "%H:%M:%S" or "%H.%M.%S") puts
// between hours, minutes and seconds; ":" when it has none, or puts different texts there
// ("%H時%M分%S秒" holds unit names, not a separator).
std::string TimeSeparatorOfFormat(std::string_view TimeFormat);
// ReportTimestamp of the local time now with the locale's separator.
std::string ReportTimestampNow();

// The summary rows that Shown selects, as report rows.
std::vector<TReportRow> ReportRowsOf(const TSummaryList& Summary,
                                     const std::vector<std::size_t>& Shown);

} // namespace vok
