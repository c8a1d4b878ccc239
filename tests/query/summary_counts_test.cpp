// SPDX-License-Identifier: GPL-3.0-or-later
// A summary's counts are 64-bit from the parser to the figure printed: parts of a streamed
// summary whose tallies pass 2^32 join, rank and print exactly, with no file of that size read.
#include "log/error_record.h"
#include "log/streamed_summary.h"
#include "log/summary_tally.h"
#include "query/report.h"
#include "query/report_input.h"
#include "query/summary_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace vok {
namespace {

std::string Line(const std::string& Date, const std::string& Code, const std::string& Source) {
    return "7\t" + Date + " 08:00:00.000\t" + Code + "\tTRUE\tFALSE\t" + Source + "\tdesc " + Code;
}

// A part of one record per code, its counts then set to Counts (as if that many records of the
// code had stood in the part).
void FillPart(detail::TSummaryPart& Part, const std::vector<std::string>& Lines,
              const std::vector<std::int64_t>& Counts) {
    Part.FromDay = std::numeric_limits<std::int32_t>::min();
    Part.ToDay = std::numeric_limits<std::int32_t>::max();
    Part.Clear();
    for (const std::string& Text : Lines) {
        TErrorRec Rec;
        ASSERT_TRUE(ParseErrorLine(Text, Rec)) << Text;
        Part.Record(Text, Rec);
    }
    ASSERT_EQ(Part.Count.size(), Counts.size());
    Part.Total = 0;
    for (std::size_t G = 0; G < Counts.size(); ++G) {
        Part.Count[G] = Counts[G];
        Part.Total += Counts[G];
    }
}

TEST(SummaryCounts, TalliesPastTwoToTheThirtyTwoJoinRankAndPrintExactly) {
    constexpr std::int64_t Four = std::int64_t{1} << 32;
    // The parts' texts view these lines until they are joined.
    const std::vector<std::string> First = {Line("2024-03-01", "100", "Axis1"),
                                            Line("2024-03-01", "2000", "IO")};
    const std::vector<std::string> Second = {Line("2024-03-02", "100", "Axis2"),
                                             Line("2024-03-02", "2000", "IO"),
                                             Line("2024-03-02", "3", "S")};
    detail::TSummaryTally Tally;
    detail::TSummaryPart Part;
    detail::TLineBuffer NoStraddle;
    // Code 100: 3 + 2^32 + 1 in all; code 2000: 2^32 + 2^31 twice; code 3: 7. Cut to 32 bits,
    // code 100 would count 4 and rank last but one.
    FillPart(Part, First, {3, Four + (Four >> 1)});
    Tally.Join(Part, NoStraddle);
    FillPart(Part, Second, {Four + 1, Four + (Four >> 1), 7});
    Tally.Join(Part, NoStraddle);

    const TFileSummary Summary = detail::SummaryOfTally(Tally);
    const std::int64_t Code100 = Four + 4;
    const std::int64_t Code2000 = 3 * Four;
    ASSERT_EQ(Summary.Summary.size(), 3u);
    EXPECT_EQ(Summary.Summary[0].CodeText, "2000");
    EXPECT_EQ(Summary.Summary[0].Count, Code2000);
    EXPECT_EQ(Summary.Summary[1].CodeText, "100");
    EXPECT_EQ(Summary.Summary[1].Count, Code100);
    EXPECT_EQ(Summary.Summary[1].Source, "Axis2");
    EXPECT_EQ(Summary.Summary[2].Count, 7);
    EXPECT_EQ(Summary.Total, Code100 + Code2000 + 7);
    EXPECT_EQ(Summary.FirstDate, "2024-03-01");
    EXPECT_EQ(Summary.LastDate, "2024-03-02");

    // The figures as `vok summary` and a report print them.
    const std::vector<std::size_t> Shown = ShownSummaryRows(Summary.Summary, {});
    EXPECT_EQ(SummaryStatusText(Summary.Total, Summary.Summary.size(), Shown.size(),
                                Summary.FirstDate, Summary.LastDate),
              "Num of errors: 17179869195   Unique errors: 3   Showing top 3 from 2024-03-01 to "
              "2024-03-02");
    const std::vector<TReportRow> Rows = ReportRowsOf(Summary.Summary, Shown);
    ASSERT_EQ(Rows.size(), 3u);
    EXPECT_EQ(Rows[0].Count, "12884901888");
    EXPECT_EQ(Rows[1].Count, "4294967300");
    const TReportInput Input = GatherReportInput(
        "ERRORS.txt", {Summary.Summary, Summary.Total, Summary.FirstDate, Summary.LastDate}, false,
        Rows, "2025-01-01 00:00:00");
    const std::vector<std::string> Lines = ReportLines(Input);
    EXPECT_NE(std::find(Lines.begin(), Lines.end(), "Num of Errors: 17179869195"), Lines.end());
    // A cell longer than its column is written whole (ReportLines).
    EXPECT_NE(std::find(Lines.begin(), Lines.end(), " 200012884901888  IO  desc 2000"),
              Lines.end());
}

// Ordinary counts print as they always did.
TEST(SummaryCounts, OrdinaryFiguresPrintAsBefore) {
    EXPECT_EQ(SummaryStatusText(2147483647, 5, 0, "a", "b"),
              "Num of errors: 2147483647   Unique errors: 5   Showing top 0 from a to b");
    EXPECT_EQ(SummaryStatusText(std::int64_t{2147483648}, 5, 0, "a", "b"),
              "Num of errors: 2147483648   Unique errors: 5   Showing top 0 from a to b");
}

} // namespace
} // namespace vok
