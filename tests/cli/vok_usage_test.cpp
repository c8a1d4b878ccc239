// SPDX-License-Identifier: GPL-3.0-or-later
// The command line itself: usage errors, help, version, and standard output that goes away.

#include "cli/help_text.h"
#include "run_vok.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace vok::test {
namespace {

// Runs vok as a child process and compares its exit code, standard output and standard error with
// what a shell user should see. Bad command lines are rows of one table: a single parameterized
// test turns a row into real arguments, runs it and takes the error text apart. The expected usage
// and help come from the same cli functions the program's text is checked against, so rewording
// them needs few edits here. The closed-pipe tests share one large log, built once before the
// first of them and dropped after the last. Across the tests, 0 covers success and a reader that
// left, 1 a failed write and 2 a usage error.
struct TUsageCase {
    const char* Name;
    std::vector<std::string> Args; // "FILE" stands for the fixture
    std::string Complaint;         // found in the one line that says what is wrong
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const TUsageCase& Case, std::ostream* Out) {
    *Out << Case.Name;
}

class VokUsageTest : public ::testing::TestWithParam<TUsageCase> {};

// Exit 2, one line saying what is wrong, then the usage; nothing on standard output.
TEST_P(VokUsageTest, ExitsTwoWithOneLineAndTheUsage) {
    const TUsageCase& Case = GetParam();
    // A copy, because the parameter is const and the placeholder is overwritten below.
    std::vector<std::string> Args = Case.Args;
    for (std::string& Arg : Args) {
        // Compares the whole argument, and touches Args alone: the NoFile case can still look for
        // the word FILE in the complaint.
        if (Arg == "FILE")
            Arg = Fixture("cli_errors.txt");
    }
    TScratchFolder Folder; // so that a report written by mistake would show
    const TVokResult Result = RunVok(TVokRun{Args, Folder.Path()});
    EXPECT_EQ(Result.ExitCode, 2);
    EXPECT_EQ(Result.Stdout, "");
    const std::size_t LineEnd = Result.Stderr.find('\n');
    // Must stop the test here: with npos, LineEnd + 1 below would wrap to 0 and the usage would be
    // compared with the whole of the error text.
    ASSERT_NE(LineEnd, std::string::npos);
    const std::string Line = Result.Stderr.substr(0, LineEnd);
    // rfind with position 0 can match only at the start, so this is a "starts with" test.
    EXPECT_EQ(Line.rfind("vok: ", 0), 0u) << Line;
    EXPECT_NE(Line.find(Case.Complaint), std::string::npos) << Line;
    // Equality to the last byte: a second complaint line, or anything after the usage, fails.
    EXPECT_EQ(Result.Stderr.substr(LineEnd + 1), cli::UsageText());
    EXPECT_TRUE(Folder.Entries().empty());
}

// Limits are tried one past the edge, with the limit itself as the complaint: --days 36501 must be
// answered by a line holding 36500, --top 10001 by one holding 10000. 2023-02-29 is well formed
// but 2023 is no leap year, so it tests the calendar and not the shape. The lambda at the end
// makes Name part of the test's name, so a new row needs a unique one of letters and digits,
// without blanks or dashes.
INSTANTIATE_TEST_SUITE_P(
    Cases, VokUsageTest,
    ::testing::Values(
        TUsageCase{"NoArguments", {}, "no command"},
        TUsageCase{"UnknownCommand", {"sumary", "FILE"}, "unknown command \"sumary\""},
        TUsageCase{"UnknownOption", {"summary", "FILE", "--bogus"}, "--bogus"},
        TUsageCase{"OptionOfAnotherCommand", {"summary", "FILE", "--code", "5"}, "--code"},
        TUsageCase{"NoFile", {"search", "--all-dates"}, "FILE"},
        TUsageCase{"FollowKeepingGoing",
                   {"summary", "FILE", "FILE", "--follow", "--keep-going"},
                   "--keep-going does not go with --follow"},
        TUsageCase{"FollowASetsContext",
                   {"summary", "FILE", "FILE", "--follow", "--context"},
                   "--context does not follow a set of logs"},
        TUsageCase{"MachinePatternWithoutGroup",
                   {"summary", "FILE", "--machine-from", "m[0-9]"},
                   "exactly one group"},
        TUsageCase{"ByWhat", {"summary", "FILE", "--by", "week"}, "--by takes machine here"},
        TUsageCase{"DaysZero", {"summary", "FILE", "--days", "0"}, "--days"},
        TUsageCase{"DaysTooMany", {"summary", "FILE", "--days", "36501"}, "36500"},
        TUsageCase{"DaysNotANumber", {"summary", "FILE", "--days", "7d"}, "\"7d\""},
        TUsageCase{"DaysNegative", {"summary", "FILE", "--days=-7"}, "--days"},
        TUsageCase{"DaysMissingValue", {"summary", "FILE", "--days"}, "--days"},
        TUsageCase{"TopZero", {"summary", "FILE", "--top", "0"}, "--top"},
        TUsageCase{"TopTooMany", {"report", "FILE", "--top", "10001"}, "10000"},
        TUsageCase{"TopAndAll", {"summary", "FILE", "--top", "5", "--all"}, "--all"},
        TUsageCase{"LimitNegative", {"search", "FILE", "--limit=-1"}, "--limit"},
        TUsageCase{"NotADate", {"search", "FILE", "--from", "yesterday"}, "\"yesterday\""},
        TUsageCase{"NoSuchDay", {"search", "FILE", "--to", "2023-02-29"}, "\"2023-02-29\""},
        TUsageCase{"YearZero", {"summary", "FILE", "--from", "0000-01-01"}, "--from"},
        TUsageCase{"BadToday", {"summary", "FILE", "--today", "2024-13-01"}, "--today"},
        // A date is exactly four digits, two and two: nothing cut short, nothing left over.
        TUsageCase{"DayOfThreeDigits", {"summary", "FILE", "--from", "2026-10-123"}, "--from"},
        TUsageCase{"DayOfFourDigits", {"summary", "FILE", "--to", "2026-10-1522"}, "--to"},
        TUsageCase{"SignedYear", {"summary", "FILE", "--from", "+026-10-01"}, "\"+026-10-01\""},
        TUsageCase{"OtherSeparators", {"search", "FILE", "--from", "2026x10x01"}, "--from"},
        TUsageCase{"TextAfterTheDate", {"trend", "FILE", "--to", "2026-10-01junk"}, "--to"},
        TUsageCase{"ShortMonth", {"summary", "FILE", "--from", "2024-3-01"}, "--from"},
        TUsageCase{"BlankBeforeTheDate",
                   {"summary", "FILE", "--days", "7", "--today", " 2024-03-01"},
                   "--today"},
        TUsageCase{"SlashedToday", {"report", "FILE", "--today", "2024/03/01"}, "--today"},
        // A code named twice is a usage error wherever --code is taken.
        TUsageCase{"TrendCodeTwice",
                   {"trend", "FILE", "--code", "1001", "--code", "1001"},
                   "--code 1001 and --code 1001 name the same error code"},
        TUsageCase{
            "SearchCodeTwice", {"search", "FILE", "--code", "1001", "--code", "1001"}, "--code"},
        TUsageCase{
            "DaysAndRange", {"summary", "FILE", "--days", "7", "--from", "2024-03-01"}, "one way"},
        TUsageCase{"DaysAndAllDates", {"search", "FILE", "--days", "7", "--all-dates"}, "one way"},
        TUsageCase{
            "RangeAndAllDates", {"report", "FILE", "--to", "2024-03-01", "--all-dates"}, "one way"},
        TUsageCase{"EmptyOutput", {"report", "FILE", "-o", ""}, "--output"},
        TUsageCase{"EveryZero", {"summary", "FILE", "--follow", "--every", "0"}, "--every"},
        TUsageCase{"EveryNotANumber", {"summary", "FILE", "--follow", "--every", "x"}, "\"x\""},
        TUsageCase{"EveryNegative", {"summary", "FILE", "--follow", "--every=-5"}, "--every"},
        TUsageCase{"EveryMissingValue", {"summary", "FILE", "--follow", "--every"}, "--every"},
        TUsageCase{"EveryWithoutFollow", {"summary", "FILE", "--every", "5"}, "with --follow"},
        TUsageCase{
            "EveryWithSearch", {"search", "FILE", "--follow", "--every", "5"}, "summary --follow"},
        TUsageCase{"FollowReport", {"report", "FILE", "--follow"}, "--follow"},
        TUsageCase{"FollowTrend", {"trend", "FILE", "--follow"}, "--follow"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST(VokHelp, ExplainsEveryOptionWithAnExampleOfEachCommand) {
    // These runs skip the placeholder swap, so the last one passes the plain word FILE: -h has to
    // win even after a command and its argument.
    for (const std::vector<std::string>& Args : std::vector<std::vector<std::string>>{
             {"--help"}, {"-h"}, {"summary", "--help"}, {"report", "FILE", "-h"}}) {
        const TVokResult Result = RunVok(Args);
        EXPECT_EQ(Result.ExitCode, 0);
        EXPECT_EQ(Result.Stdout, cli::HelpText());
        EXPECT_EQ(Result.Stderr, "");
    }
    const std::string Help(cli::HelpText());
    for (const char* Option :
         {"--days N ", "--from DATE ", "--to DATE ", "--all-dates ", "--today DATE ", "--top N ",
          "--all ", "--non-recoverable ", "--code CODE ", "--keyword TEXT ", "--limit N ",
          "-o, --output PATH ", "--follow ", "--every SECONDS ", "-h, --help ", "--version "}) {
        // The newline and two blanks tie the match to the start of an indented help line, so a
        // mention in running text does not count. The blank that ends each entry closes the name:
        // "--all " is not satisfied by the line for "--all-dates ".
        EXPECT_NE(Help.find("\n  " + std::string(Option)), std::string::npos) << Option;
    }
    for (const char* Example : {"\n  vok summary ERRORS.txt ", "\n  vok search ERRORS.txt ",
                                "\n  vok report ERRORS.txt "}) {
        EXPECT_NE(Help.find(Example), std::string::npos) << Example;
    }
}

TEST(VokVersion, PrintsOneLine) {
    const TVokResult Result = RunVok({"--version"});
    EXPECT_EQ(Result.ExitCode, 0);
    // The version is spelled out here, so a new version number means changing this line too.
    EXPECT_EQ(Result.Stdout, "vok 2.0.0\n");
    EXPECT_EQ(Result.Stderr, "");
}

// `vok search ... | head`: the reader goes away; vok ends quietly and successfully.
class VokClosedPipeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Enough output to fill any pipe buffer many times over.
        std::string Bytes;
        // Each record takes 68 to 72 bytes, which makes a file of nearly 2.9 million bytes.
        for (int I = 0; I < 40000; ++I)
            Bytes += "WMX\t2024-03-01 08:00:00\t1001\tTRUE\tFALSE\tServo\tServo alarm number " +
                     std::to_string(I) + "\r\n";
        // Has to come before File(), which dereferences Folder_.
        Folder_ = std::make_unique<TScratchFolder>();
        WriteFileBytes(File(), Bytes);
    }
    static void TearDownTestSuite() { Folder_.reset(); }
    // Valid only between SetUpTestSuite and TearDownTestSuite; outside them Folder_ is null.
    static std::string File() { return (Folder_->Path() / "big.txt").string(); }
    // Static because GoogleTest builds a new fixture object for each test, while the log is to be
    // written once.
    static std::unique_ptr<TScratchFolder> Folder_;
};

std::unique_ptr<TScratchFolder> VokClosedPipeTest::Folder_;

TEST_F(VokClosedPipeTest, EndsQuietlyWhenTheReaderLeavesEarly) {
    TVokRun Run{{"search", File(), "--all-dates", "--limit", "0"}};
    // The reader takes 100 bytes and closes its end while vok still has output to write.
    Run.CloseStdoutAfter = 100;
    const TVokResult Result = RunVok(Run);
    // On POSIX systems, writing to a pipe without a reader raises SIGPIPE, which by default kills
    // the process; 0 here says that vok ended by itself.
    EXPECT_EQ(Result.Signal, 0);
    EXPECT_EQ(Result.ExitCode, 0);
    EXPECT_EQ(Result.Stdout.size(), 100u);
    EXPECT_EQ(Result.Stderr, "");
}

TEST_F(VokClosedPipeTest, EndsQuietlyWhenTheReaderIsGoneBeforeTheFirstByte) {
    // Different commands write their output in different ways, so each is tried; --help does so
    // without reading a log.
    for (const std::vector<std::string>& Args :
         std::vector<std::vector<std::string>>{{"search", File(), "--all-dates"},
                                               {"summary", File(), "--all-dates"},
                                               {"report", File(), "--all-dates", "-o", "-"},
                                               {"--help"}}) {
        TVokRun Run{Args};
        Run.CloseStdoutAtOnce = true;
        const TVokResult Result = RunVok(Run);
        // Args[0] tells which of the runs failed, as they share one test.
        EXPECT_EQ(Result.Signal, 0) << Args[0];
        EXPECT_EQ(Result.ExitCode, 0) << Args[0];
        EXPECT_EQ(Result.Stderr, "") << Args[0];
    }
}

// Any other write error is a failure with the system's reason.
TEST(VokOutput, AFullDiskIsAFailure) {
#ifdef _WIN32
    // GTEST_SKIP returns from the test, so on Windows the rest is compiled but not run.
    GTEST_SKIP() << "Windows has no device that is always full, like /dev/full";
#endif
    TVokRun Run{{"search", Fixture("cli_errors.txt"), "--all-dates"}};
    // Linux opens /dev/full normally and fails each write to it with ENOSPC, whose system text
    // ends the message expected below.
    Run.StdoutFile = "/dev/full";
    const TVokResult Result = RunVok(Run);
    EXPECT_EQ(Result.ExitCode, 1);
    EXPECT_EQ(Result.Stderr, "Unable to write to standard output: No space left on device\n");
}

} // namespace
} // namespace vok::test
