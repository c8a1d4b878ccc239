// SPDX-License-Identifier: GPL-3.0-or-later
#include "query/report.h"
#include "query/report_input.h"
#include "query/report_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

namespace vok {
namespace {

// Checks the summary report on its way from the analysis to disk: GatherReportInput and
// ReportRowsOf collect the figures and shown rows, ReportLines lays them out, ReportText gives
// them as one text, and ReportBytesOf gives the same bytes as pieces of the kind WriteReportFile
// writes. The timestamp functions are checked on their own. Sample is a fixed input that tests
// alter before use. It has two rows against 12 unique codes, which keeps the two figures apart,
// and a description with a tab and a two-byte UTF-8 letter that must come through unchanged.
TReportInput Sample() {
    TReportInput Input;
    Input.LoadedFile = "C:\\logs\\ERRORS.txt";
    Input.Total = 35;
    Input.UniqueCount = 12;
    Input.FirstDate = "2024-03-01";
    Input.LastDate = "2024-03-09";
    Input.Generated = "2024-03-10 08:05:09";
    Input.Rows = {{"17", "5", "S1", "text"}, {"1001", "30", "Servo", "caf\xc3\xa9 \tover"}};
    return Input;
}

TEST(ReportText, IsTheWholeReportWithCrLfAfterEveryLine) {
    EXPECT_EQ(ReportText(Sample()),
              "VOK - ERRORS Log Summary Report\r\n"
              "File: C:\\logs\\ERRORS.txt\r\n"
              "Generated: 2024-03-10 08:05:09\r\n"
              "\r\n"
              "Num of Errors: 35\r\n"
              "Unique Errors: 12\r\n"
              "Displaying top 2 errors from 2024-03-01 to 2024-03-09.\r\n"
              "\r\n"
              "Err#  Freq.  Source  Error Description\r\n"
              "-----------------------------------------------------------\r\n"
              "   17     5  S1  text\r\n"
              " 1001    30  Servo  caf\xc3\xa9 \tover\r\n");
}

TEST(ReportLines, NamesTheNonRecoverableSetting) {
    TReportInput Input = Sample();
    Input.NonRecoverableOnly = true;
    // The "top 1" below comes from the number of rows, not from UniqueCount, which stays 12. Ten
    // lines precede the first row, hence 11 in all.
    Input.Rows.resize(1);
    const std::vector<std::string> Lines = ReportLines(Input);
    ASSERT_EQ(Lines.size(), 11u);
    EXPECT_EQ(Lines[5], "Unique Errors: 12"); // still every code of the period
    EXPECT_EQ(Lines[6], "Showing top 1 non-recoverable errors from 2024-03-01 to 2024-03-09.");
}

TEST(ReportLines, WritesLongCellsWholeAndShiftsTheRest) {
    struct TCase {
        TReportRow Row;
        std::string Line;
    };
    // The code is right-aligned in 5 characters and the count in 6; two blanks then precede the
    // source and the description. A longer cell is not cut: 0x3E9AB takes 7 and pushes the rest
    // two to the right. The empty row shows that trailing blanks stay.
    const TCase Cases[] = {
        {{"17", "5", "S1", "text"}, "   17     5  S1  text"},
        {{"12345", "123456", "S", "d"}, "12345123456  S  d"}, // exactly the widths: no blank
        {{"0x3E9AB", "1", "S", "d"}, "0x3E9AB     1  S  d"},
        {{"7", "12345678", "S", "d"}, "    712345678  S  d"},
        {{"", "", "", ""}, std::string(5 + 6 + 2 + 2, ' ')},
    };
    for (const TCase& Case : Cases) {
        TReportInput Input = Sample();
        Input.Rows = {Case.Row};
        EXPECT_EQ(ReportLines(Input).back(), Case.Line);
        EXPECT_TRUE(ReportText(Input).ends_with(Case.Line + "\r\n")) << Case.Line;
    }
}

TEST(ReportRowsOf, CopiesTheShownRowsInOrder) {
    const TSummaryList Summary = {
        {"1001", 1001, "S3", "D3", 12}, {"205", 205, "S4", "D4", 7}, {"77", 77, "S5", "D5", 1}};
    // The numbers are positions in the summary, not codes: 0 and 2 pick 1001 and 77 and pass over
    // 205.
    const std::vector<TReportRow> Rows = ReportRowsOf(Summary, {0, 2});
    ASSERT_EQ(Rows.size(), 2u);
    EXPECT_EQ(Rows[0].CodeText, "1001");
    EXPECT_EQ(Rows[0].Count, "12");
    EXPECT_EQ(Rows[1].Source, "S5");
    EXPECT_EQ(Rows[1].Description, "D5");
}

// The report made as pieces is the report's text byte for byte, and a long description is not
// copied into it: its piece is the summary's own bytes.
TEST(ReportBytesOf, IsTheReportTextAndRefersToLongTexts) {
    // A text of at least ReferredBytes is expected to be referred to, not copied. The strings are
    // declared before the summary because the address check below relies on views into them, so
    // they must outlive it and the pieces.
    const std::string Long(TReportBytes::ReferredBytes, 'x');
    const std::string JustShort(TReportBytes::ReferredBytes - 1, 'y');
    const std::string LongSource(TReportBytes::ReferredBytes + 3, 's');
    // The 7-digit count and the 6-digit code overflow their columns, so the pieces must reproduce
    // shifted rows too.
    const TSummaryList Summary = {{"1001", 1001, "S3", Long, 1234567},
                                  {"205", 205, LongSource, "", 7},
                                  {"77", 77, "S5", JustShort, 1},
                                  {"123456", 0, "", "d", 12}};
    for (const bool NonRecoverable : {false, true}) {
        for (const std::vector<std::size_t>& Shown :
             {std::vector<std::size_t>{0, 1, 2, 3}, std::vector<std::size_t>{2, 0},
              std::vector<std::size_t>{3}}) {
            TReportInput Input = GatherReportInput("ERRORS.txt",
                                                   TAnalysisFigures{.Summary = Summary,
                                                                    .Total = 9,
                                                                    .FirstDate = "2024-03-01",
                                                                    .LastDate = "2024-03-05"},
                                                   NonRecoverable, ReportRowsOf(Summary, Shown),
                                                   "2024-03-10 08:05:09");
            const std::vector<TReportRowView> Views = ReportRowViewsOf(Summary, Shown);
            // Input holds the rows as copies for ReportText, and Views holds the same rows for the
            // pieces. Both are built from one Shown list; with different rows or order the two
            // reports would differ.
            const TReportBytes Bytes = ReportBytesOf(Input, Views);
            EXPECT_EQ(Bytes.Joined(), ReportText(Input));
            std::size_t Referred = 0;
            // A piece counts when it starts at the very address of a long string; equal bytes in
            // another buffer would not.
            for (const std::string_view Piece : Bytes.Pieces())
                Referred += Piece.data() == Long.data() || Piece.data() == LongSource.data();
            // Records 0 and 1 hold the long texts, so the three choices of rows expect 2, 1 and 0.
            const std::size_t LongShown = static_cast<std::size_t>(
                std::count_if(Shown.begin(), Shown.end(), [](std::size_t R) { return R < 2; }));
            EXPECT_EQ(Referred, LongShown);
        }
    }
}

// Pieces are written one after the other as the whole file, over an existing one.
TEST(WriteReportFile, WritesThePiecesInOrder) {
    const std::filesystem::path Path =
        std::filesystem::temp_directory_path() /
        ("vok_report_pieces_" +
         std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + ".txt");
    // The temporary stream closes at the end of this statement, so the old content is on disk
    // before the report replaces it.
    std::ofstream(Path, std::ios::binary) << std::string(100000, 'o');
    const std::string Long(300000, 'L');
    // The empty piece must add nothing: 6 + 300000 + 0 + 2 + 5 = 300013 bytes, which SizeOf must
    // report as well.
    const std::vector<std::string_view> Pieces = {"head\r\n", "", Long, "\r\n", "end\r\n"};
    const TReportWriteResult Written = WriteReportFile(Path.string(), TReportPieces(Pieces), {});
    ASSERT_TRUE(Written.Saved()) << Written.Message;
    std::ifstream In(Path, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::string Got((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    EXPECT_EQ(Got, "head\r\n" + Long + "\r\nend\r\n");
    EXPECT_EQ(SizeOf(TReportPieces(Pieces)), Got.size());
    // Windows normally refuses to delete a file that is still open, so the reader is closed first.
    In.close();
    std::filesystem::remove(Path);
}

// The header both front ends write: the figures of the analysis, "Unique Errors" counting every
// code of the period although fewer rows are shown.
TEST(GatherReportInput, TakesTheFiguresOfTheAnalysisAndTheRowsShown) {
    const TSummaryList Summary = {
        {"1001", 1001, "S", "a", 4}, {"17", 17, "S", "b", 2}, {"5", 5, "S", "c", 1}};
    // Three summary records give "Unique Errors: 3" although a single row is passed on.
    const TReportInput Input = GatherReportInput(
        "ERRORS.txt",
        TAnalysisFigures{
            .Summary = Summary, .Total = 7, .FirstDate = "2024-03-01", .LastDate = "2024-03-05"},
        true, ReportRowsOf(Summary, {0}), "2024-03-10 08:05:09");
    EXPECT_EQ(ReportLines(Input), (std::vector<std::string>{
                                      "VOK - ERRORS Log Summary Report",
                                      "File: ERRORS.txt",
                                      "Generated: 2024-03-10 08:05:09",
                                      "",
                                      "Num of Errors: 7",
                                      "Unique Errors: 3",
                                      "Showing top 1 non-recoverable errors from 2024-03-01 to "
                                      "2024-03-05.",
                                      "",
                                      "Err#  Freq.  Source  Error Description",
                                      std::string(59, '-'),
                                      " 1001     4  S  a",
                                  }));
}

TEST(ReportTimestamp, PadsEveryFieldAndUsesTheSeparator) {
    std::tm Time{};
    // std::tm counts years from 1900 and months from 0, so tm_mon 2 is March.
    Time.tm_year = 2024 - 1900;
    Time.tm_mon = 2;
    Time.tm_mday = 5;
    Time.tm_hour = 7;
    Time.tm_min = 0;
    Time.tm_sec = 9;
    EXPECT_EQ(ReportTimestamp(Time, ":"), "2024-03-05 07:00:09");
    EXPECT_EQ(ReportTimestamp(Time, "."), "2024-03-05 07.00.09");
    // Year 7 is -1893 in tm_year and must still come out with four digits.
    Time.tm_year = 7 - 1900;
    Time.tm_hour = 23;
    EXPECT_EQ(ReportTimestamp(Time, ":"), "0007-03-05 23:00:09");
}

TEST(TimeSeparatorOfFormat, TakesTheTextBetweenHoursMinutesAndSeconds) {
    struct TCase {
        std::string Format;
        std::string Separator;
    };
    // The separator falls back to a colon when no usable text stands between the fields, as in %r
    // or %H%M%S. The O modifier does not hide the dot in %OH.%OM, and seconds may be absent.
    const TCase Cases[] = {
        {"%H:%M:%S", ":"},
        {"%H.%M.%S", "."},
        {"%T", ":"},
        {"%r", ":"},
        {"%I:%M:%S %p", ":"},
        {"%l:%M:%S %p %Z", ":"},
        {"%OH.%OM", "."},
        {"%H\xe6\x99\x82%M\xe5\x88\x86%S\xe7\xa7\x92", ":"}, // unit names, not a separator
        {"%Hh%Mm%Ss", ":"},
        {"", ":"},
        {"%H%M%S", ":"},
    };
    for (const TCase& Case : Cases)
        EXPECT_EQ(TimeSeparatorOfFormat(Case.Format), Case.Separator) << Case.Format;
}

TEST(ReportTimestampNow, HasThePattern) {
    // The separator is the locale's; the rest of the pattern is fixed.
    const std::string Separator = LocaleTimeSeparator();
    // With an empty separator the comparison at position 13 would hold without checking anything.
    ASSERT_FALSE(Separator.empty());
    const std::string Stamp = ReportTimestampNow();
    // Its length is what matters, as the clock's digits are not known: 13 characters of date and
    // hour, then twice a separator and two digits, 19 in all for a one-byte separator.
    const std::string Expected = "2024-03-05 07" + Separator + "00" + Separator + "09";
    ASSERT_EQ(Stamp.size(), Expected.size());
    EXPECT_TRUE(std::regex_match(Stamp.substr(0, 13), std::regex(R"(\d{4}-\d\d-\d\d \d\d)")))
        << Stamp;
    EXPECT_EQ(Stamp.substr(13, Separator.size()), Separator);
}

} // namespace
} // namespace vok
