// SPDX-License-Identifier: GPL-3.0-or-later
// `vok summary` and `vok search` run end to end on a small ERRORS file.

#include "run_vok.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace vok::test {
namespace {

struct TCase {
    const char* Name;
    std::vector<std::string> Args; // FILE is the fixture cli_errors.txt, put first
    int ExitCode;
    std::string Stdout;
    std::string Stderr;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const TCase& Case, std::ostream* Out) {
    *Out << Case.Name;
}

class VokCommandTest : public ::testing::TestWithParam<TCase> {};

TEST_P(VokCommandTest, PrintsTheAnswer) {
    const TCase& Case = GetParam();
    std::vector<std::string> Args = Case.Args;
    Args.insert(Args.begin() + 1, Fixture("cli_errors.txt"));
    const TVokResult Result = RunVok(Args);
    EXPECT_EQ(Result.ExitCode, Case.ExitCode);
    EXPECT_EQ(Result.Stdout, Case.Stdout);
    EXPECT_EQ(Result.Stderr, Case.Stderr);
}

const std::string Temperature = "Temp\xc3\xa9rature \xc3\xa9lev\xc3\xa9"
                                "e";

INSTANTIATE_TEST_SUITE_P(
    Summary, VokCommandTest,
    ::testing::Values(
        TCase{"AllDatesTop3",
              {"summary", "--all-dates", "--top", "3"},
              0,
              "205\t3\tAxis4\t" + Temperature + "\n" +
                  "1001\t2\tServo3\tServo OVERLOAD\textra column\n"
                  "0x7D1\t2\tHex7\tcoded again\n",
              "Num of errors: 10   Unique errors: 6   Showing top 3 from 2024-03-01 to "
              "2024-03-07\n"},
        TCase{"ExplicitRangeNonRecoverable",
              {"summary", "--from", "2024-03-01", "--to", "2024-03-31", "--non-recoverable"},
              0,
              "1001\t2\tServo3\tServo OVERLOAD\textra column\n"
              "0x7D1\t2\tHex7\tcoded again\n",
              "Num of errors: 9   Unique errors: 6   Showing top 2 from 2024-03-01 to "
              "2024-03-07\n"},
        // One day back from 03-06 reaches 03-05, and days after "today" count too.
        TCase{"PastDaysFromToday",
              {"summary", "--today", "2024-03-06", "--days", "1", "--all"},
              0,
              "0x7D1\t2\tHex7\tcoded again\n017\t1\tMisc8\tLeading zero\n17\t1\tMisc9\tseventeen\n",
              "Num of errors: 4   Unique errors: 3   Showing top 3 from 2024-03-05 to "
              "2024-03-07\n"},
        // The default period: the past 90 days.
        TCase{"DefaultNinetyDays",
              {"summary", "--today", "2024-05-30", "--top", "1"},
              0,
              "1001\t2\tServo3\tServo OVERLOAD\textra column\n",
              "Num of errors: 9   Unique errors: 6   Showing top 1 from 2024-03-01 to "
              "2024-03-07\n"},
        TCase{"NinetyDaysOneDayLater",
              {"summary", "--today", "2024-05-31", "--top", "1"},
              0,
              "0x7D1\t2\tHex7\tcoded again\n",
              "Num of errors: 7   Unique errors: 6   Showing top 1 from 2024-03-02 to "
              "2024-03-07\n"},
        TCase{"OnlyToIsOpenAtTheStart",
              {"summary", "--to", "2024-02-29"},
              0,
              "205\t1\tAxis9\tPosition limit (old)\n",
              "Num of errors: 1   Unique errors: 1   Showing top 1 from 2024-02-10 to "
              "2024-02-10\n"},
        TCase{"EmptyPeriod",
              {"summary", "--from", "2024-04-01"},
              0,
              "",
              "No errors found within the specified date range.\n"},
        TCase{"FromAfterTo",
              {"summary", "--from", "2024-03-05", "--to", "2024-03-01"},
              1,
              "",
              "Invalid date range: \"From\" date is after \"To\" date.\n"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

INSTANTIATE_TEST_SUITE_P(
    Search, VokCommandTest,
    ::testing::Values(
        // Trimmed, then compared byte for byte: 0X7D1 is the same group but not the same text.
        TCase{"CodeExact",
              {"search", "--all-dates", "--code", " 0x7D1 "},
              0,
              "2024-03-05\t14:00:00\t0x7D1\tHex6\tCoded 2001\n",
              "Out of 10 errors, 1 match error code 0x7D1\n"},
        TCase{"CodeIsNotANumber",
              {"search", "--all-dates", "--code", "17"},
              0,
              "2024-03-07\t17:00:00\t17\tMisc9\tseventeen\n",
              "Out of 10 errors, 1 match error code 17\n"},
        TCase{"KeywordAnyAsciiCase",
              {"search", "--all-dates", "--keyword", "  SERVO\t"},
              0,
              "2024-03-01\t08:00:00\t1001\tServo1\tServo alarm on axis 1\n"
              "2024-03-02\t10:00:00\t1001\tServo3\tServo OVERLOAD\textra column\n",
              "Out of 10 errors, 2 match keyword \"SERVO\"\n"},
        TCase{"KeywordNonAsciiAsTyped",
              {"search", "--all-dates", "--keyword", "temp\xc3\xa9rature"},
              0,
              "2024-03-03\t12:00:00\t205\tAxis4\t" + Temperature + "\n",
              "Out of 10 errors, 1 match keyword \"temp\xc3\xa9rature\"\n"},
        TCase{"KeywordNonAsciiNotFolded",
              {"search", "--all-dates", "--keyword", "TEMP\xc3\x89RATURE"},
              0,
              "",
              "Out of 10 errors, 0 match keyword \"TEMP\xc3\x89RATURE\"\n"},
        TCase{"CodeAndKeyword",
              {"search", "--from", "2024-03-07", "--code", "17", "--keyword", "SEVEN"},
              0,
              "2024-03-07\t17:00:00\t17\tMisc9\tseventeen\n",
              "Out of 2 errors, 1 match error code 17 and keyword \"SEVEN\"\n"},
        TCase{"LimitNamedInTheStatus",
              {"search", "--all-dates", "--keyword", "o", "--limit", "2"},
              0,
              "2024-03-01\t08:00:00\t1001\tServo1\tServo alarm on axis 1\n"
              "2024-03-01\t09:30:00\t205\tAxis2\tPosition limit\n",
              "Out of 10 errors, 8 match keyword \"o\" (showing first 2)\n"},
        TCase{"LimitZeroListsAll",
              {"search", "--from", "2024-03-06", "--limit", "0"},
              0,
              "2024-03-06\t15:00:00\t0X7D1\tHex7\tcoded again\n"
              "2024-03-07\t16:00:00\t017\tMisc8\tLeading zero\n"
              "2024-03-07\t17:00:00\t17\tMisc9\tseventeen\n",
              "Out of 3 errors, 3 match no filter\n"},
        TCase{"EmptyFiltersAreNoFilter",
              {"search", "--from", "2024-04-01", "--code", " ", "--keyword", ""},
              0,
              "",
              "Out of 0 errors, 0 match no filter\n"},
        TCase{"FromAfterTo",
              {"search", "--from", "2024-03-02", "--to", "2024-03-01"},
              1,
              "",
              "Invalid date range: \"From\" date is after \"To\" date.\n"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// The loader's message, byte for byte, then a newline.
TEST(VokLoadFailure, PrintsTheLoadersMessage) {
    struct TLoadCase {
        std::string File;
        std::string Stderr;
    };
    const std::string Missing = Fixture("cli_no_such_file.txt");
    const TLoadCase Cases[] = {
        {Missing, "Unable to open file: " + Missing + "\n"},
        {Fixture("cli_bad_line.txt"),
         "Improperly formatted ERRORS file, or file corrupted!\r\nLine 3: WMX\t2024-03-01 "
         "08:00:00\t1001\ttrue\tFALSE\tS\tbad flag \n"},
        {Fixture("cli_blank.txt"),
         "No error records found in file: " + Fixture("cli_blank.txt") + "\n"},
    };
    for (const TLoadCase& Case : Cases) {
        for (const char* Command : {"summary", "search", "report"}) {
            TScratchFolder Folder;
            const TVokResult Result = RunVok(TVokRun{{Command, Case.File}, Folder.Path()});
            EXPECT_EQ(Result.ExitCode, 1) << Command;
            EXPECT_EQ(Result.Stdout, "");
            EXPECT_EQ(Result.Stderr, Case.Stderr) << Command;
            EXPECT_TRUE(Folder.Entries().empty()) << Command; // no report written
        }
    }
}

// A record longer than the pieces the file is read in, and than a row the output buffers: its
// description is printed whole, where a table line of ordinary length would stand.
TEST(VokLongRecord, SummaryAndSearchPrintItWhole) {
    std::string Description(std::size_t{6} << 20, 'x');
    Description.replace(Description.size() / 2, 6, "NEEDLE");
    const std::string Long =
        "2\t2024-03-02 09:00:00.000\t1105\tTRUE\tFALSE\tMotion\t" + Description;
    TScratchFolder Folder;
    const std::filesystem::path File = Folder.Path() / "ERRORS.txt";
    WriteFileBytes(File, "1\t2024-03-01 08:00:00.000\t305\tFALSE\tTRUE\tIO\tshort\r\n" + Long +
                             "\r\n3\t2024-03-03 10:00:00.000\t305\tFALSE\tTRUE\tIO\tlast\r\n");

    const TVokResult Summary = RunVok({"summary", File.string(), "--all-dates"});
    EXPECT_EQ(Summary.ExitCode, 0);
    EXPECT_TRUE(Summary.Stdout == "305\t2\tIO\tlast\n1105\t1\tMotion\t" + Description + "\n")
        << Summary.Stdout.size() << " bytes";

    const TVokResult Search =
        RunVok({"search", File.string(), "--all-dates", "--keyword", "NEEDLE"});
    EXPECT_EQ(Search.ExitCode, 0);
    EXPECT_TRUE(Search.Stdout == "2024-03-02\t09:00:00.000\t1105\tMotion\t" + Description + "\n")
        << Search.Stdout.size() << " bytes";
}

// A file larger than the memory vok may use: the memory is named as the reason, alone, never
// under "Unable to read file" as if the disk had failed.
TEST(VokLoadFailure, TooLittleMemoryIsSaidAsSuch) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer needs more address space than the limit leaves";
#else
    if (RunningUnderWine())
        GTEST_SKIP() << "Wine does not enforce a job's memory limit, Windows' counterpart of an "
                        "address-space limit";
    TScratchFolder Folder;
    const std::filesystem::path Big = Folder.Path() / "ERRORS.txt";
    const std::uintmax_t Size = std::uintmax_t{1} << 30; // sparse: no disk space is used
    WriteFileBytes(Big, "");
    std::filesystem::resize_file(Big, Size);
    TVokRun Run{{"summary", Big.string(), "--all-dates"}};
    Run.AddressSpace = std::size_t{256} << 20;
    const TVokResult Result = RunVok(Run);
    EXPECT_EQ(Result.ExitCode, 1);
    EXPECT_EQ(Result.Stdout, "");
    // The command line streams the file, so what runs out is the room for its one long line of
    // NUL bytes rather than a block the size of the file: the message names the file either way,
    // and is never worded as a failed read.
    const std::string Expected = "Not enough memory to load file \"" + Big.string() + "\"";
    EXPECT_EQ(Result.Stderr.rfind(Expected, 0), 0u) << Result.Stderr;
    EXPECT_EQ(Result.Stderr.find("Unable to read"), std::string::npos) << Result.Stderr;
    EXPECT_EQ(std::count(Result.Stderr.begin(), Result.Stderr.end(), '\n'), 1);
#endif
}

} // namespace
} // namespace vok::test
