// SPDX-License-Identifier: GPL-3.0-or-later
// `vok report`: the bytes of the report, where it goes, and what a failed write leaves.

#include "run_vok.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace vok::test {
namespace {

// The report of cli_errors.txt for --from 2024-03-01 --top 2; the Generated line is checked
// against its pattern and then replaced by this placeholder.
std::string ExpectedReport(const std::string& File) {
    // The figures follow from the fixture: of its ten records the one of 2024-02-10 lies before
    // --from, which leaves 9, and these hold six codes (1001, 205, 77, 0x7D1, 017, 17). 1001, 205
    // and 0x7D1 occur twice each, so --top 2 cuts through a tie. The row of 1001 shows Servo3, the
    // source of its later record, not Servo1. The last literal is split before "e" because a hex
    // escape takes in every hex digit after it.
    return "VOK - ERRORS Log Summary Report\r\n"
           "File: " +
           File +
           "\r\n"
           "Generated: <time>\r\n"
           "\r\n"
           "Num of Errors: 9\r\n"
           "Unique Errors: 6\r\n"
           "Displaying top 2 errors from 2024-03-01 to 2024-03-07.\r\n"
           "\r\n"
           "Err#  Freq.  Source  Error Description\r\n"
           "-----------------------------------------------------------\r\n"
           " 1001     2  Servo3  Servo OVERLOAD\textra column\r\n"
           "  205     2  Axis4  Temp\xc3\xa9rature \xc3\xa9lev\xc3\xa9"
           "e\r\n";
}

// The report with its time stamp replaced, once the stamp is seen to have the right pattern.
std::string WithoutTimestamp(const std::string& Report) {
    // Group 1 holds the first separator of the time, a colon or a run of other characters that are
    // not digits, and \1 asks for the same one again: 08:05:09 passes, 08:05.09 does not. The
    // expression is static, so it is compiled once.
    static const std::regex Generated(
        "\r\nGenerated: \\d{4}-\\d\\d-\\d\\d \\d\\d(:|[^\\r\\n0-9]+)\\d\\d\\1\\d\\d\r\n");
    std::smatch Match;
    // ASSERT_TRUE needs a function that returns void, so this check lets the function go on. A
    // report without a proper stamp then comes back unchanged and fails the caller's comparison
    // too.
    EXPECT_TRUE(std::regex_search(Report, Match, Generated)) << Report;
    // The match takes in the line breaks on both sides, so the replacement has to put them back.
    return std::regex_replace(Report, Generated, "\r\nGenerated: <time>\r\n",
                              std::regex_constants::format_first_only);
}

// Each call through ReportArgs uses this period; ExpectedReport holds the figures for exactly
// these options, so the two change together.
const std::vector<std::string> Period = {"--from", "2024-03-01", "--top", "2"};

// Builds the arguments in the order command, file, period, then Extra, where a test adds its -o.
std::vector<std::string> ReportArgs(std::vector<std::string> Extra) {
    std::vector<std::string> Args = {"report", Fixture("cli_errors.txt")};
    Args.insert(Args.end(), Period.begin(), Period.end());
    Args.insert(Args.end(), Extra.begin(), Extra.end());
    return Args;
}

TEST(VokReport, WritesTheReportFileAndSaysWhere) {
    TScratchFolder Folder;
    const std::string Path = (Folder.Path() / "weekly.txt").string();
    const TVokResult Result = RunVok(ReportArgs({"-o", Path}));
    EXPECT_EQ(Result.ExitCode, 0);
    EXPECT_EQ(Result.Stdout, "");
    // The notice goes to standard error and repeats the path as it was given, which keeps standard
    // output empty.
    EXPECT_EQ(Result.Stderr, "Report saved to " + Path + "\n");
    EXPECT_EQ(WithoutTimestamp(ReadFileBytes(Path)), ExpectedReport(Fixture("cli_errors.txt")));
    EXPECT_EQ(Folder.Entries(), std::vector<std::string>{"weekly.txt"}); // no temporary left
}

TEST(VokReport, DefaultsToVokReportInTheWorkingFolder) {
    TScratchFolder Folder;
    // The second member of TVokRun is the folder vok runs in. Without -o the default name is
    // relative, so the report lands in the scratch folder and the notice shows the bare name.
    const TVokResult Result = RunVok(TVokRun{ReportArgs({}), Folder.Path()});
    EXPECT_EQ(Result.ExitCode, 0);
    EXPECT_EQ(Result.Stderr, "Report saved to VOK_Report.txt\n");
    EXPECT_EQ(WithoutTimestamp(ReadFileBytes(Folder.Path() / "VOK_Report.txt")),
              ExpectedReport(Fixture("cli_errors.txt")));
}

TEST(VokReport, DashWritesToStandardOutput) {
    TScratchFolder Folder;
    // Running inside the scratch folder makes a wrongly created file visible, be it the default
    // name or one called "-".
    const TVokResult Result = RunVok(TVokRun{ReportArgs({"-o", "-"}), Folder.Path()});
    EXPECT_EQ(Result.ExitCode, 0);
    EXPECT_EQ(WithoutTimestamp(Result.Stdout), ExpectedReport(Fixture("cli_errors.txt")));
    EXPECT_EQ(Result.Stderr, "");
    EXPECT_TRUE(Folder.Entries().empty());
}

TEST(VokReport, ReplacesAnEarlierReportWhole) {
    TScratchFolder Folder;
    const auto Path = Folder.Path() / "VOK_Report.txt";
    // If the new report were written over the old bytes without cutting the file, a tail of x
    // would remain and the comparison below would fail.
    WriteFileBytes(Path, std::string(100000, 'x')); // longer than the new one
    const TVokResult Result = RunVok(ReportArgs({"-o", Path.string()}));
    EXPECT_EQ(Result.ExitCode, 0);
    EXPECT_EQ(WithoutTimestamp(ReadFileBytes(Path)), ExpectedReport(Fixture("cli_errors.txt")));
    EXPECT_EQ(Folder.Entries(), std::vector<std::string>{"VOK_Report.txt"});
}

TEST(VokReport, NonRecoverableSentence) {
    const TVokResult Result = RunVok(
        {"report", Fixture("cli_errors.txt"), "--all-dates", "--non-recoverable", "-o", "-"});
    EXPECT_EQ(Result.ExitCode, 0);
    // Unique Errors still counts all six codes, while the next line counts only codes above 1000:
    // 1001 and 0x7D1, which is 2001. The line breaks in the searched text make sure that both
    // lines are matched whole and stand next to each other.
    EXPECT_NE(Result.Stdout.find("\r\nUnique Errors: 6\r\n"
                                 "Showing top 2 non-recoverable errors from 2024-03-01 to "
                                 "2024-03-07.\r\n"),
              std::string::npos)
        << Result.Stdout;
}

TEST(VokReport, NothingToReportWritesNoFile) {
    struct TCase {
        std::vector<std::string> Args;
        std::string Stderr;
    };
    // The first period starts after the last record of 2024-03-07. The second holds two records,
    // 017 and 17, but neither code is above 1000, so the sentence names the filter as the reason.
    const TCase Cases[] = {
        {{"--from", "2024-04-01"},
         "Nothing to report: no errors found within the specified date range.\n"},
        {{"--from", "2024-03-07", "--non-recoverable"},
         "Nothing to report: no non-recoverable errors (code > 1000) within the specified date "
         "range.\n"},
    };
    for (const TCase& Case : Cases) {
        TScratchFolder Folder;
        // ReportArgs is not used here because it would add a second --from.
        std::vector<std::string> Args = {"report", Fixture("cli_errors.txt")};
        Args.insert(Args.end(), Case.Args.begin(), Case.Args.end());
        // No -o is given, so a report written in spite of the empty period would appear in this
        // folder as VOK_Report.txt.
        const TVokResult Result = RunVok(TVokRun{Args, Folder.Path()});
        EXPECT_EQ(Result.ExitCode, 1);
        EXPECT_EQ(Result.Stderr, Case.Stderr);
        EXPECT_TRUE(Folder.Entries().empty());
    }
}

// Every way the write can fail: exit 1 with the system's reason, the earlier report (if any)
// untouched, no temporary file left in the folder.
TEST(VokReport, AFailedWriteLeavesNothingBehind) {
    struct TCase {
        const char* Name;
        std::string Target;      // relative to the scratch folder
        std::string Message;     // the start of standard error
        bool NoFileSize = false; // writes into files fail with EFBIG
    };
#ifdef _WIN32
    // The system's own words for its error codes.
    const TCase Cases[] = {
        {"MissingFolder", "missing\\r.txt",
         "Unable to create file \"{}\": " + SystemMessage(ERROR_PATH_NOT_FOUND)},
        {"FolderIsAFile", "earlier.txt\\r.txt",
         "Unable to create file \"{}\": " + SystemMessage(ERROR_PATH_NOT_FOUND)},
        {"TargetIsAFolder", "folder",
         "Unable to create file \"{}\": " + SystemMessage(ERROR_ACCESS_DENIED)},
    };
#else
    const TCase Cases[] = {
        {"MissingFolder", "missing/r.txt",
         "Unable to create file \"{}\": No such file or directory"},
        {"FolderIsAFile", "earlier.txt/r.txt", "Unable to create file \"{}\": Not a directory"},
        {"TargetIsAFolder", "folder", "Unable to create file \"{}\": Is a directory"},
#if !defined(__SANITIZE_THREAD__)
        // Windows has no limit on a process's file size to make a write fail half way. Nor can
        // ThreadSanitizer's runtime start under one of 0 bytes: it writes a file of its own first.
        {"WriteFails", "earlier.txt", "Unable to write file \"{}\": File too large", true},
#endif
    };
#endif
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TScratchFolder Folder;
        const std::string Earlier = "earlier report\r\n";
        WriteFileBytes(Folder.Path() / "earlier.txt", Earlier);
        std::filesystem::create_directory(Folder.Path() / "folder");
        const std::vector<std::string> Before = Folder.Entries();

        const std::string Target = (Folder.Path() / Case.Target).string();
        TVokRun Run{ReportArgs({"-o", Target})};
        Run.NoFileSizeAllowance = Case.NoFileSize;
        const TVokResult Result = RunVok(Run);

        std::string Message = Case.Message;
        Message.replace(Message.find("{}"), 2, Target);
        EXPECT_EQ(Result.ExitCode, 1);
        EXPECT_EQ(Result.Stderr, Message + "\n");
        EXPECT_EQ(Folder.Entries(), Before);
        EXPECT_TRUE(std::filesystem::is_empty(Folder.Path() / "folder"));
        EXPECT_EQ(ReadFileBytes(Folder.Path() / "earlier.txt"), Earlier);
    }
}

} // namespace
} // namespace vok::test
