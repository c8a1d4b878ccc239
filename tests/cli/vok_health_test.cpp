// SPDX-License-Identifier: GPL-3.0-or-later
// `vok health` end to end on a small log whose figures are counted by hand: 12 records of 500
// every 30 seconds from 08:00 (a flood, no chattering), 600 three times within 59 seconds (one
// burst), 700 once.

#include "run_vok.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace vok::test {
namespace {

// Cuts at '\n' and drops the newline itself. Text after the last newline is not returned, so an
// unterminated final line does not count as a line, and empty text gives an empty list.
std::vector<std::string> LinesOf(const std::string& Text) {
    std::vector<std::string> Lines;
    std::size_t Start = 0;
    // The body moves Start past the newline before the loop's step searches again; without that,
    // the same newline would be found forever.
    for (std::size_t End = Text.find('\n'); End != std::string::npos;
         End = Text.find('\n', Start)) {
        Lines.push_back(Text.substr(Start, End - Start));
        Start = End + 1;
    }
    return Lines;
}

// Compares whole lines, so an expected "figure\tfloods\t0\t\t\t" cannot be satisfied by part of a
// longer row, as a substring search would allow.
bool HasLine(const std::string& Text, const std::string& Line) {
    const std::vector<std::string> Lines = LinesOf(Text);
    return std::find(Lines.begin(), Lines.end(), Line) != Lines.end();
}

// The expected figures below are worked out from these 16 records, so a change to a time, code or
// count here changes them too.
std::string HealthLog() {
    std::string Text;
    for (int K = 0; K < 12; ++K) {
        std::string Time = "08:0";
        // Two records share a minute: K = 0 gives 08:00:00, K = 1 gives 08:00:30 and K = 11 gives
        // 08:05:30. The minute is a single digit, which holds while K stays below 20.
        Time += static_cast<char>('0' + K / 2);
        Time += K % 2 == 0 ? ":00" : ":30";
        Text += "WMX\t2024-03-01 " + Time + ".250\t500\tTRUE\tFALSE\tAxis1\tFollowing error\r\n";
    }
    // The gaps are 20 and 39 seconds, 59 from first to last, so the three fit just inside the
    // default 60-second limit. Three records of 500 span exactly 60 seconds and do not.
    for (const char* Time : {"09:00:00", "09:00:20", "09:00:59"})
        Text +=
            std::string("WMX\t2024-03-01 ") + Time + "\t600\tFALSE\tFALSE\tLimit\tLimit switch\r\n";
    Text += "WMX\t2024-03-01 10:00:00\t700\tFALSE\tFALSE\tIO\tInput lost\r\n";
    return Text;
}

// GoogleTest builds a new fixture object for each test, so each one gets its own folder member and
// a newly written log.
class VokHealthTest : public ::testing::Test {
protected:
    void SetUp() override { WriteFileBytes(Log(), HealthLog()); }
    std::string Log() const { return (Folder_.Path() / "ERRORS.txt").string(); }

private:
    TScratchFolder Folder_;
};

const char* const DefaultStatus =
    "Num of errors: 16   Days: 1   Floods: 1   Chattering codes: 1\n"
    "Flood: more than 10 records in 10 minutes. Chattering: 3 or more records of one code "
    "within 60 seconds.\n";

TEST_F(VokHealthTest, PrintsTheFiguresFloodsChatteringAndCodes) {
    // The log's dates are fixed in 2024, so the whole log is asked for instead of a period that
    // depends on the day the test runs.
    const TVokResult Result = RunVok({"health", Log(), "--all-dates"});
    EXPECT_EQ(Result.ExitCode, 0);
    // Averages divide by the whole day: 16 / 24 hours = 0.67 and 16 / 144 ten-minute windows =
    // 0.11. One hour of 24 exceeds 6 records (4.17%), but its 12 do not exceed 12. Two windows,
    // with 12 and 3 records, exceed both 1 and 2 (2 / 144 = 1.39%), while one is a flood (0.69%).
    // Code 600 has gaps of 20 and 39 seconds, and the median shown is the lower one.
    EXPECT_EQ(Result.Stdout,
              "table\tfigure\tvalue\tacceptable\tmanageable\tstatus\n"
              "figure\trecords\t16\t\t\t\n"
              "figure\tdays\t1\t\t\t\n"
              "figure\tuntimed_records\t0\t\t\t\n"
              "figure\tout_of_order_records\t0\t\t\t\n"
              "figure\tlate_records\t0\t\t\t\n"
              "figure\tper_day_average\t16.00\t150.00\t300.00\twithin\n"
              "figure\tper_day_highest\t16\t\t\t\n"
              "figure\tper_hour_average\t0.67\t6.00\t12.00\twithin\n"
              "figure\tper_hour_highest\t12\t\t\t\n"
              "figure\thours_above_acceptable_percent\t4.17\t\t\t\n"
              "figure\thours_above_manageable_percent\t0.00\t\t\t\n"
              "figure\tper_10_minutes_average\t0.11\t1.00\t2.00\twithin\n"
              "figure\tper_10_minutes_highest\t12\t\t\t\n"
              "figure\t10_minutes_above_acceptable_percent\t1.39\t\t\t\n"
              "figure\t10_minutes_above_manageable_percent\t1.39\t\t\t\n"
              "figure\tfloods\t1\t\t\t\n"
              "figure\tflood_time_percent\t0.69\t1.00\t1.00\twithin\n"
              "figure\ttop_ten_percent\t100.00\t1.00\t5.00\tabove manageable\n"
              "figure\tcodes\t3\t\t\t\n"
              "figure\tchattering_codes\t1\t0\t0\tabove manageable\n"
              "figure\tflood_more_than_records\t10\t\t\t\n"
              "figure\tflood_window_minutes\t10\t\t\t\n"
              "figure\tchatter_records\t3\t\t\t\n"
              "figure\tchatter_seconds\t60\t\t\t\n"
              "table\tstart\tend\trecords\twindows\tcode_1\tcount_1\tcode_2\tcount_2\tcode_3\t"
              "count_3\n"
              "flood\t2024-03-01 08:00:00\t2024-03-01 08:10:00\t12\t1\t500\t12\t\t\t\t\n"
              "table\tcode\tcount\tbursts\tlargest_burst\tlast_burst\n"
              "chatter\t600\t3\t1\t3\t2024-03-01 09:00:00\n"
              "table\trank\tcode\tcount\tshare_percent\tcumulative_percent\tgaps\t"
              "shortest_gap_seconds\tmedian_gap_seconds\tmedian_exact\n"
              "code\t1\t500\t12\t75.00\t75.00\t11\t30\t30\ttrue\n"
              "code\t2\t600\t3\t18.75\t93.75\t2\t20\t20\ttrue\n"
              "code\t3\t700\t1\t6.25\t100.00\t0\t\t\t\n");
    EXPECT_EQ(Result.Stderr, DefaultStatus);
}

TEST_F(VokHealthTest, JsonLinesNameTheirTable) {
    const TVokResult Result = RunVok({"health", Log(), "--all-dates", "--format", "jsonl"});
    EXPECT_EQ(Result.ExitCode, 0);
    // Unused code columns become empty strings but unused counts become null, because codes are
    // written as JSON strings and counts as numbers.
    EXPECT_NE(Result.Stdout.find(
                  "{\"table\":\"flood\",\"start\":\"2024-03-01 08:00:00\",\"end\":\"2024-03-01 "
                  "08:10:00\",\"records\":12,\"windows\":1,\"code_1\":\"500\",\"count_1\":12,"
                  "\"code_2\":\"\",\"count_2\":null,\"code_3\":\"\",\"count_3\":null}\n"),
              std::string::npos)
        << Result.Stdout;
    // In the tab-separated form a header row has "table" in its first column, so a header turned
    // into an object would contain this pair.
    EXPECT_EQ(Result.Stdout.find("\"table\":\"table\""), std::string::npos); // no header lines
    EXPECT_EQ(Result.Stdout.front(), '{');
}

// The thresholds come from the options, and the figures say which were used.
TEST_F(VokHealthTest, ThresholdsAreOptions) {
    struct TCase {
        std::vector<std::string> Options;
        std::vector<std::string> Lines; // each a whole line of the output
    };
    // Limits are strict. With --flood 12, twelve records are not more than 12; with 11/60 they
    // are, and the window runs to 09:00:00, before the first 600. With --chatter 4, code 600 has
    // too few records and four of 500 span 90 seconds. With 2/31, the records of 500 pair off into
    // six bursts rather than one chain of twelve, and the last pair starts at 08:05:00.
    const std::vector<TCase> Cases = {
        {{"--flood", "12"},
         {"figure\tfloods\t0\t\t\t", "figure\tflood_more_than_records\t12\t\t\t"}},
        {{"--flood", "11/60"},
         {"flood\t2024-03-01 08:00:00\t2024-03-01 09:00:00\t12\t1\t500\t12\t\t\t\t",
          "figure\tflood_window_minutes\t60\t\t\t"}},
        {{"--chatter", "4"}, {"figure\tchattering_codes\t0\t0\t0\twithin"}},
        // 500 every 30 seconds: exactly 30 apart is not within 30, but is within 31.
        {{"--chatter", "2/30"},
         {"chatter\t600\t3\t1\t2\t2024-03-01 09:00:00",
          "figure\tchattering_codes\t1\t0\t0\tabove manageable",
          "figure\tchatter_seconds\t30\t\t\t"}},
        {{"--chatter", "2/31"},
         {"chatter\t500\t12\t6\t2\t2024-03-01 08:05:00",
          "figure\tchattering_codes\t2\t0\t0\tabove manageable"}},
    };
    for (const TCase& Case : Cases) {
        std::vector<std::string> Args = {"health", Log(), "--all-dates"};
        Args.insert(Args.end(), Case.Options.begin(), Case.Options.end());
        const TVokResult Result = RunVok(Args);
        // Options[1] is the threshold value, such as "11/60", which tells the cases apart in a
        // failure message.
        EXPECT_EQ(Result.ExitCode, 0) << Case.Options[1];
        for (const std::string& Line : Case.Lines)
            EXPECT_TRUE(HasLine(Result.Stdout, Line)) << Case.Options[1] << ": " << Line << "\n"
                                                      << Result.Stdout;
    }
}

// The report's text stamped with a fixed time, so that two runs compare.
std::string Unstamped(std::string Report) {
    // If the stamp is missing, At is npos, the second search also finds nothing, and the text
    // comes back unchanged.
    const std::size_t At = Report.find("Generated: ");
    const std::size_t End = Report.find("\r\n", At);
    if (At != std::string::npos && End != std::string::npos)
        Report.replace(At, End - At, "Generated: -");
    return Report;
}

TEST_F(VokHealthTest, ReportWithHealthAddsTheSectionAfterTheTable) {
    const TVokResult Plain = RunVok({"report", Log(), "--all-dates", "-o", "-"});
    // The 2/31 threshold differs from the default, so the section's figures also show that the
    // report passes the option on: two chattering codes instead of one.
    const TVokResult WithHealth =
        RunVok({"report", Log(), "--all-dates", "-o", "-", "--health", "--chatter", "2/31"});
    ASSERT_EQ(Plain.ExitCode, 0);
    ASSERT_EQ(WithHealth.ExitCode, 0);
    const std::string Before = Unstamped(Plain.Stdout);
    const std::string After = Unstamped(WithHealth.Stdout);
    // Fatal on purpose: the substr calls below need a section that is not empty, and substr throws
    // when its start lies past the end of the text.
    ASSERT_GT(After.size(), Before.size());
    EXPECT_EQ(After.substr(0, Before.size()), Before); // the report itself, byte for byte
    const std::string Section = After.substr(Before.size());
    // The "\r\n" on both sides makes each search match a complete line. Presence is checked, not
    // the order of the lines.
    for (const char* Line :
         {"\r\nHealth (alarm management: ISA-18.2 / IEC 62682, EEMUA 191)\r\n",
          "\r\nFlood: more than 10 records in 10 minutes. Chattering: 2 or more records of one "
          "code within 31 seconds.\r\n",
          "\r\nRecords per hour (average)                      0.67  (acceptable 6.00, manageable "
          "12.00): within\r\n",
          "\r\n2024-03-01 08:00:00  2024-03-01 08:10:00       12  500 (12)\r\n",
          "\r\nChattering codes: 2\r\n", "\r\n  500       6        2  2024-03-01 08:05:00\r\n",
          "\r\n  600       1        2  2024-03-01 09:00:00\r\n"})
        EXPECT_NE(Section.find(Line), std::string::npos) << Line << Section;
    EXPECT_EQ(Section.substr(0, 2), "\r\n");
    EXPECT_EQ(Section.substr(Section.size() - 2), "\r\n");
}

TEST(VokHealth, WrongThresholdsAreUsageErrors) {
    // Covers zero, negative, missing and trailing text in the numbers, plus values that parse but
    // are refused: a 7-minute window, though 60 is accepted above, and a burst of one record,
    // though two are accepted. The last case has a valid threshold but lacks --health.
    const std::vector<std::pair<std::vector<std::string>, std::string>> Cases = {
        {{"--flood", "0"}, "vok: --flood takes N or N/MINUTES"},
        {{"--flood", "10/7"}, "vok: --flood takes N or N/MINUTES"},
        {{"--flood", "10/"}, "vok: --flood takes N or N/MINUTES"},
        {{"--flood", "-1/10"}, "vok: --flood takes N or N/MINUTES"},
        {{"--chatter", "1/60"}, "vok: --chatter takes K or K/SECONDS"},
        {{"--chatter", "3/0"}, "vok: --chatter takes K or K/SECONDS"},
        {{"--chatter", "3/60s"}, "vok: --chatter takes K or K/SECONDS"},
        {{"report", "--chatter", "3/60"}, "vok: --chatter goes with --health"},
    };
    for (const auto& [Options, Error] : Cases) {
        // A case may name its command first; health otherwise.
        const bool Report = Options.front() == "report";
        std::vector<std::string> Args = {Report ? "report" : "health", Fixture("cli_errors.txt")};
        // When the case names its command, that first element is skipped here, since it already
        // stands at the front of Args.
        Args.insert(Args.end(), Options.begin() + (Report ? 1 : 0), Options.end());
        const TVokResult Result = RunVok(Args);
        // Usage errors exit with 2, unlike the 1 expected below for a file that cannot be loaded.
        EXPECT_EQ(Result.ExitCode, 2) << Options[1];
        EXPECT_EQ(Result.Stdout, "");
        // Compares just the start of stderr, so further text may follow the message. If stderr is
        // shorter, substr returns what there is and the comparison fails.
        EXPECT_EQ(Result.Stderr.substr(0, Error.size()), Error) << Options[1];
    }
}

// A file that cannot be read fails as summary fails, with its message, and prints nothing.
TEST(VokHealth, UnreadableFilesFailAsSummaryDoes) {
    // One file exists but has a malformed line, the other does not exist, so both parsing and
    // opening failures are covered.
    for (const std::string& File : {Fixture("cli_bad_line.txt"), std::string("no-such-file.txt")}) {
        const TVokResult Health = RunVok({"health", File, "--all-dates"});
        const TVokResult Summary = RunVok({"summary", File, "--all-dates"});
        EXPECT_EQ(Health.ExitCode, 1) << File;
        EXPECT_EQ(Health.Stdout, "");
        EXPECT_FALSE(Health.Stderr.empty());
        // Compared with a live run of summary rather than a fixed text, so a reworded message
        // passes as long as both commands print the same one.
        EXPECT_EQ(Health.Stderr, Summary.Stderr);
    }
}

TEST(VokHealth, AnEmptyPeriodGivesZerosAndSaysSo) {
    const TVokResult Result =
        RunVok({"health", Fixture("cli_errors.txt"), "--from", "2030-01-01", "--to", "2030-01-02"});
    EXPECT_EQ(Result.ExitCode, 0);
    EXPECT_TRUE(HasLine(Result.Stdout, "figure\trecords\t0\t\t\t"));
    // Days come from the requested period, both ends included, not from the records: 2030-01-01 to
    // 2030-01-02 is 2. The average is therefore 0 / 2 = 0.00 rather than a division by zero.
    EXPECT_TRUE(HasLine(Result.Stdout, "figure\tdays\t2\t\t\t"));
    EXPECT_TRUE(HasLine(Result.Stdout, "figure\tper_day_average\t0.00\t150.00\t300.00\twithin"));
    // This message replaces the usual two status lines, while the table is still printed on stdout
    // and the exit code stays 0.
    EXPECT_EQ(Result.Stderr, "No errors found within the specified date range.\n");
}

} // namespace
} // namespace vok::test
