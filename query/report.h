// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The text report of a summary as it is shown.

#include "log/summary.h"

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <span>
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

// One shown row as views into the summary it comes from, valid while that is; only the count is
// made.
struct TReportRowView {
    std::string_view CodeText;
    std::string Count;
    std::string_view Source;
    std::string_view Description;
};

// A report's bytes as pieces, in order. What the report makes is held here; a long text of a row
// is referred to where it lies, so that a description of a gigabyte is not copied to be written.
class TReportBytes {
public:
    // Past this many bytes a text is referred to rather than copied.
    static constexpr std::size_t ReferredBytes = std::size_t{1} << 16;

    void Append(std::string_view Text);
    // Text must outlive the pieces.
    void AppendHeld(std::string_view Text);

    std::vector<std::string_view> Pieces() const;
    std::string Joined() const;

private:
    struct TPiece {
        bool Owned = true;
        std::size_t Index = 0; // in Owned_ or Held_
    };
    std::vector<std::string> Owned_;
    std::vector<std::string_view> Held_;
    std::vector<TPiece> Order_;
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

// The report of Input over Rows in place of Input.Rows: what ReportText gives, as pieces that
// refer to the rows' long texts.
TReportBytes ReportBytesOf(const TReportInput& Input, std::span<const TReportRowView> Rows);

// The summary rows that Shown selects, as report rows.
std::vector<TReportRow> ReportRowsOf(const TSummaryList& Summary,
                                     const std::vector<std::size_t>& Shown);
// The same as views into Summary.
std::vector<TReportRowView> ReportRowViewsOf(const TSummaryList& Summary,
                                             const std::vector<std::size_t>& Shown);

} // namespace vok
