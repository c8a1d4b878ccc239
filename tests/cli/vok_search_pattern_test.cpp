// SPDX-License-Identifier: GPL-3.0-or-later
// `vok search --regex`: the records a pattern matches, the pattern's faults, and how it is
// given together with the other options.

#include "cli/help_text.h"
#include "run_vok.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace vok::test {
namespace {

// A search that succeeds, with its complete output: the records go to standard output and the
// closing count to standard error. No match is a success too, with an empty Stdout and a count of
// 0.
struct TCase {
    const char* Name;
    std::vector<std::string> Args; // after "search FILE --all-dates"
    std::string Stdout;
    std::string Stderr;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const TCase& Case, std::ostream* Out) {
    *Out << Case.Name;
}

// Runs the search over every date, so the filters in Args alone decide what is listed and the
// fixture counts as "Out of 10 errors". File is replaced only by tests that need a missing or a
// specially made file.
TVokResult Search(const std::vector<std::string>& Args,
                  const std::string& File = Fixture("cli_errors.txt")) {
    std::vector<std::string> All = {"search", File, "--all-dates"};
    All.insert(All.end(), Args.begin(), Args.end());
    return RunVok(All);
}

class VokPatternSearchTest : public ::testing::TestWithParam<TCase> {};

// Both streams are compared whole, so a changed word in the closing sentence fails here as well as
// a wrong record.
TEST_P(VokPatternSearchTest, ListsTheMatchingRecords) {
    const TCase& Case = GetParam();
    const TVokResult Result = Search(Case.Args);
    EXPECT_EQ(Result.ExitCode, 0);
    EXPECT_EQ(Result.Stdout, Case.Stdout);
    EXPECT_EQ(Result.Stderr, Case.Stderr);
}

// A listed record is date, time, code, source and description with tabs between them and a bare
// line feed at the end. The second tab-separated text of Servo3 still belongs to its description.
const std::string Servo1 = "2024-03-01\t08:00:00\t1001\tServo1\tServo alarm on axis 1\n";
const std::string Servo3 = "2024-03-02\t10:00:00\t1001\tServo3\tServo OVERLOAD\textra column\n";
// The literal is broken before "e" so that the hex escape ends after a9; the patterns below are
// split for the same reason.
const std::string Temperature = "2024-03-03\t12:00:00\t205\tAxis4\tTemp\xc3\xa9rature "
                                "\xc3\xa9lev\xc3\xa9"
                                "e\n";

// Case is folded for ASCII letters only: the pattern's c3 89 does not match the c3 a9 of the
// description, although TEMP matches Temp. In WithCodeAndLimit both records of 1001 contain an
// "o", so the count stays 2 while the limit lists one. The closing sentence repeats the pattern as
// typed, with \t still a backslash and a letter, and an empty pattern is left out of it.
INSTANTIATE_TEST_SUITE_P(
    Cases, VokPatternSearchTest,
    ::testing::Values(
        TCase{"AnchorsAndAsciiCase",
              {"--regex", "^servo (alarm|overload)"},
              Servo1 + Servo3,
              "Out of 10 errors, 2 match pattern \"^servo (alarm|overload)\"\n"},
        TCase{"CaseSensitive",
              {"--regex", "^servo", "--case-sensitive"},
              "",
              "Out of 10 errors, 0 match case-sensitive pattern \"^servo\"\n"},
        // The source column is not searched.
        TCase{"OnlyTheDescription",
              {"--regex", "Servo[0-9]"},
              "",
              "Out of 10 errors, 0 match pattern \"Servo[0-9]\"\n"},
        // Blanks at the ends are part of the pattern: "Position limit" has none after "limit".
        TCase{"BlankAtTheEndIsMatched",
              {"--regex", "limit "},
              "2024-02-10\t11:00:00\t205\tAxis9\tPosition limit (old)\n",
              "Out of 10 errors, 1 match pattern \"limit \"\n"},
        TCase{"TabsOfTheDescriptionAreItsOwn",
              {"--regex", "overload\\textra"},
              Servo3,
              "Out of 10 errors, 1 match pattern \"overload\\textra\"\n"},
        TCase{"NonAsciiBytesNotFolded",
              {"--regex", "TEMP\xc3\x89"},
              "",
              "Out of 10 errors, 0 match pattern \"TEMP\xc3\x89\"\n"},
        TCase{"NonAsciiBytesAsWritten",
              {"--regex", "temp\xc3\xa9.*\xc3\xa9"
                          "e$"},
              Temperature,
              "Out of 10 errors, 1 match pattern \"temp\xc3\xa9.*\xc3\xa9"
              "e$\"\n"},
        TCase{"WithCodeAndLimit",
              {"--code", "1001", "--regex", "o", "--limit", "1"},
              Servo1,
              "Out of 10 errors, 2 match error code 1001 and pattern \"o\" (showing first 1)\n"},
        TCase{"EmptyPatternIsNoFilter",
              {"--code", "17", "--regex", ""},
              "2024-03-07\t17:00:00\t17\tMisc9\tseventeen\n",
              "Out of 10 errors, 1 match error code 17\n"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// Exit 2 with one line saying what is wrong, then the usage; the file is not read (it does not
// exist here) and nothing is listed.
TEST(VokPatternSearch, WrongPatternOptionsAreUsageErrors) {
    struct TUsage {
        std::vector<std::string> Args;
        // Searched for inside the first line, so a case may give only the part that matters, as
        // the one for --regex without a value does.
        std::string Line;
    };
    // Positions in the messages count from 1. In "a{2,1}" character 6 is the closing brace;
    // "(*UTF)" is six characters long, so 7 is the x behind it; "(*NO_JIT)" is nine, so 10 is the
    // next parenthesis.
    const TUsage Cases[] = {
        {{"--regex", "a", "--keyword", "b"}, "vok: give --keyword or --regex, not both"},
        {{"--keyword", "b", "--case-sensitive"}, "vok: --case-sensitive goes with --regex"},
        {{"--regex", "slave (1"},
         "vok: Invalid pattern \"slave (1\": missing closing parenthesis at the end of the "
         "pattern."},
        {{"--regex", "a{2,1}"},
         "vok: Invalid pattern \"a{2,1}\": numbers out of order in {} quantifier at character "
         "6."},
        {{"--regex", "(*UTF)x"},
         "vok: Invalid pattern \"(*UTF)x\": using UTF is disabled by the application at "
         "character 7."},
        {{"--regex"}, "--regex"},
        {{"--regex", "(*NO_JIT)(a+)+c"},
         "vok: Invalid pattern \"(*NO_JIT)(a+)+c\": (*NO_JIT) is disabled by the application "
         "at character 10."},
    };
    for (const TUsage& Case : Cases) {
        const TVokResult Result = Search(Case.Args, Fixture("cli_no_such_file.txt"));
        EXPECT_EQ(Result.ExitCode, 2) << Case.Line;
        EXPECT_EQ(Result.Stdout, "");
        // First ends before the line feed, so First.size() + 1 below is where the usage text
        // starts; it must follow at once and be the whole rest.
        const std::string First = Result.Stderr.substr(0, Result.Stderr.find('\n'));
        EXPECT_NE(First.find(Case.Line), std::string::npos) << First;
        EXPECT_EQ(Result.Stderr.substr(First.size() + 1), cli::UsageText());
    }
}

// A pattern that takes exponential time on some description ends the search with a message and
// exit 1, and lists nothing.
TEST(VokPatternSearch, TooComplexPatternEndsWithAMessage) {
    TScratchFolder Folder;
    std::string Bytes;
    // The descriptions are 0 to 49 letters a and then a b. The b makes "(a+)+$" fail, but only
    // after the ways to split the run have been tried, and a run of n letters has 2^(n-1) of them:
    // 4 for three letters, 2^48 for 49. Short runs are finished quickly and long ones are not.
    for (int I = 0; I < 300; ++I)
        Bytes +=
            "WMX\t2024-03-01 08:00:00\t17\tTRUE\tFALSE\tS\t" + std::string(I % 50, 'a') + "b\r\n";
    const auto File = (Folder.Path() / "runs.txt").string();
    WriteFileBytes(File, Bytes);
    const TVokResult Result = Search({"--regex", "(a+)+$"}, File);
    EXPECT_EQ(Result.ExitCode, 1);
    EXPECT_EQ(Result.Stdout, "");
    // rfind from position 0 tests how the text begins. The message goes on with the record where
    // the work ran out, which depends on the limit, so the comparison stops before it.
    EXPECT_EQ(
        Result.Stderr.rfind("Pattern \"(a+)+$\" is too complex: matching it against record ", 0),
        0u)
        << Result.Stderr;
    EXPECT_NE(Result.Stderr.find("took more work than allowed, so nothing was listed."),
              std::string::npos);
}

TEST(VokPatternSearch, HelpExplainsThePatternOptions) {
    const std::string Help(cli::HelpText());
    // The line break and two blanks in front find the option only where a help line starts with
    // it, not where another text mentions it.
    for (const char* Option : {"\n  --regex PATTERN ", "\n  --case-sensitive "})
        EXPECT_NE(Help.find(Option), std::string::npos) << Option;
    EXPECT_NE(Help.find("\n  vok search ERRORS.txt --all-dates --regex "), std::string::npos);
}

} // namespace
} // namespace vok::test
