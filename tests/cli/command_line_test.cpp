// SPDX-License-Identifier: GPL-3.0-or-later
// The arguments as the commands receive them: the defaults match the window's, and values are
// taken as the window takes its controls.

#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vok::cli {
namespace {

TRequest Parse(const std::vector<std::string>& Args) {
    const TCommandLine Line = ParseCommandLine(Args);
    EXPECT_EQ(Line.Action, TCommandLine::TAction::Run) << Line.Error;
    return Line.Request;
}

TEST(ParseCommandLine, DefaultsAreTheWindowsDefaults) {
    const TRequest Summary = Parse({"summary", "E.txt"});
    EXPECT_EQ(Summary.Command, TCommand::Summary);
    EXPECT_EQ(Summary.File, "E.txt");
    EXPECT_EQ(Summary.Period.Way, TPeriodChoice::TWay::PastDays);
    EXPECT_EQ(Summary.Period.Days, 90);
    EXPECT_FALSE(Summary.Period.Today); // the local date when the command runs
    EXPECT_EQ(Summary.Rows.Top, 20);
    EXPECT_FALSE(Summary.Rows.ShowAll);
    EXPECT_FALSE(Summary.Rows.NonRecoverableOnly);

    const TRequest Search = Parse({"search", "E.txt"});
    EXPECT_EQ(Search.Limit, 100000u);
    EXPECT_EQ(Search.Code, "");
    EXPECT_EQ(Search.Keyword, "");

    EXPECT_EQ(Parse({"report", "E.txt"}).OutputPath, "VOK_Report.txt");
}

TEST(ParseCommandLine, TakesTheValuesGiven) {
    const TRequest Search =
        Parse({"search", " E.txt ", "--from", "2024-03-01", "--today", "2024-03-09", "--code",
               "\t 0x1f ", "--keyword", " two  words\r\n", "--limit", "0"});
    EXPECT_EQ(Search.File, " E.txt "); // a file name is used as given
    EXPECT_EQ(Search.Period.Way, TPeriodChoice::TWay::Explicit);
    EXPECT_EQ(Search.Period.From, (TCalendarDate{2024, 3, 1}));
    EXPECT_FALSE(Search.Period.To);
    EXPECT_EQ(Search.Period.Today, (TCalendarDate{2024, 3, 9}));
    EXPECT_EQ(Search.Code, "0x1f");          // trimmed as the filter edits are
    EXPECT_EQ(Search.Keyword, "two  words"); // inner blanks kept
    EXPECT_EQ(Search.Limit, 0u);

    const TRequest Report = Parse(
        {"report", "E.txt", "--all-dates", "--all", "--non-recoverable", "--output", "out.txt"});
    EXPECT_EQ(Report.Period.Way, TPeriodChoice::TWay::AllDates);
    EXPECT_TRUE(Report.Rows.ShowAll);
    EXPECT_TRUE(Report.Rows.NonRecoverableOnly);
    EXPECT_EQ(Report.OutputPath, "out.txt");

    const TRequest Summary = Parse({"summary", "E.txt", "--days=36500", "--top", "10000"});
    EXPECT_EQ(Summary.Period.Days, 36500);
    EXPECT_EQ(Summary.Rows.Top, 10000);
}

// Windows paths can start with a slash or a backslash; neither may be taken for an option.
TEST(ParseCommandLine, TakesPathsStartingWithASlashOrBackslash) {
    for (const std::string Path :
         {"/logs/ERRORS.txt", "\\logs\\ERRORS.txt", "/a", "\\a", "//server/share/E.txt",
          "\\\\server\\share\\E.txt", "/days", "/o"}) {
        SCOPED_TRACE(Path);
        EXPECT_EQ(Parse({"summary", Path}).File, Path);
        EXPECT_EQ(Parse({"search", Path, "--code", "7"}).File, Path);
        const TRequest Report = Parse({"report", Path, "-o", Path + ".out"});
        EXPECT_EQ(Report.File, Path);
        EXPECT_EQ(Report.OutputPath, Path + ".out");
        EXPECT_EQ(Parse({"report", "E.txt", "--output", Path}).OutputPath, Path);
    }
}

TEST(ParseCommandLine, HelpAndVersion) {
    EXPECT_EQ(ParseCommandLine({"--help"}).Action, TCommandLine::TAction::ShowHelp);
    EXPECT_EQ(ParseCommandLine({"search", "-h"}).Action, TCommandLine::TAction::ShowHelp);
    EXPECT_EQ(ParseCommandLine({"--version"}).Action, TCommandLine::TAction::ShowVersion);
    EXPECT_EQ(ParseCommandLine({"--version", "summary", "E.txt"}).Action,
              TCommandLine::TAction::BadUsage);
}

} // namespace
} // namespace vok::cli
