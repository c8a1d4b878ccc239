// SPDX-License-Identifier: GPL-3.0-or-later
// `vok trend`, `vok summary --context` and --format, end to end on the small ERRORS file:
//   03-01 1001, 03-01 205, 03-02 1001, 02-10 205, 03-03 205, 03-04 77, 03-05 0x7D1, 03-06 0X7D1,
//   03-07 017, 03-07 17 (all 2024; 0x7D1 and 0X7D1 are one code, 017 and 17 two).

#include "run_vok.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace vok::test {
namespace {

struct TCase {
    const char* Name;
    std::vector<std::string> Args; // FILE is the fixture cli_errors.txt, put second
    int ExitCode;
    std::string Stdout;
    std::string Stderr;
};

void PrintTo(const TCase& Case, std::ostream* Out) {
    *Out << Case.Name;
}

class VokTrendTest : public ::testing::TestWithParam<TCase> {};

TEST_P(VokTrendTest, PrintsTheAnswer) {
    const TCase& Case = GetParam();
    std::vector<std::string> Args = Case.Args;
    Args.insert(Args.begin() + 1, Fixture("cli_errors.txt"));
    const TVokResult Result = RunVok(Args);
    EXPECT_EQ(Result.ExitCode, Case.ExitCode);
    EXPECT_EQ(Result.Stdout, Case.Stdout);
    if (Case.ExitCode == 2)
        EXPECT_EQ(Result.Stderr.substr(0, Case.Stderr.size()), Case.Stderr);
    else
        EXPECT_EQ(Result.Stderr, Case.Stderr);
}

INSTANTIATE_TEST_SUITE_P(
    Trend, VokTrendTest,
    ::testing::Values(
        // Weeks from Monday: 02-26 to 03-03 and 03-04 to 03-10, the period cutting the second.
        TCase{"NamedCodesByWeek",
              {"trend", "--from", "2024-03-01", "--to", "2024-03-07", "--by", "week", "--code",
               "205", "--code", " 0x7d1 "},
              0,
              "bucket\t205\t0x7d1\tOther\ttotal\n"
              "2024-02-26\t2\t0\t2\t4\n"
              "2024-03-04\t0\t2\t3\t5\n",
              "Num of errors: 9   Buckets: 2 by week from 2024-03-01 to 2024-03-07\n"},
        // Every date: the period's sides are its first and last record's dates.
        TCase{"TopCodeByMonthAsCsv",
              {"trend", "--all-dates", "--by", "month", "--top", "1", "--format", "csv"},
              0,
              "bucket,205,Other,total\r\n"
              "2024-02-01,1,0,1\r\n"
              "2024-03-01,2,7,9\r\n",
              "Num of errors: 10   Buckets: 2 by month from 2024-02-10 to 2024-03-07\n"},
        TCase{"TopCodeByMonthAsJsonLines",
              {"trend", "--all-dates", "--by", "month", "--top", "2", "--format", "jsonl"},
              0,
              "{\"bucket\":\"2024-02-01\",\"counts\":{\"205\":1,\"1001\":0,\"Other\":0},"
              "\"total\":1}\n"
              "{\"bucket\":\"2024-03-01\",\"counts\":{\"205\":2,\"1001\":2,\"Other\":5},"
              "\"total\":9}\n",
              "Num of errors: 10   Buckets: 2 by month from 2024-02-10 to 2024-03-07\n"},
        // Auto gives days over a short period; a day without records counts 0, and a code the
        // file never has gets a column of zeros.
        TCase{"AutoDaysWithoutGaps",
              {"trend", "--from", "2024-03-05", "--to", "2024-03-08", "--code", "17", "--code",
               "9999"},
              0,
              "bucket\t17\t9999\tOther\ttotal\n"
              "2024-03-05\t0\t0\t1\t1\n"
              "2024-03-06\t0\t0\t1\t1\n"
              "2024-03-07\t1\t0\t1\t2\n"
              "2024-03-08\t0\t0\t0\t0\n",
              "Num of errors: 4   Buckets: 4 by day from 2024-03-05 to 2024-03-08\n"},
        TCase{"NothingInThePeriodAndAnOpenEnd",
              {"trend", "--from", "2025-01-01"},
              0,
              "bucket\tOther\ttotal\n",
              "No errors found within the specified date range.\n"},
        // Letters in either case name one code; known from the command line alone.
        TCase{"SameCodeTwice",
              {"trend", "--all-dates", "--code", "0x7D1", "--code", "0X7D1"},
              2,
              "",
              "vok: --code 0x7D1 and --code 0X7D1 name the same error code\n"},
        TCase{"TooManyDays",
              {"trend", "--from", "0001-01-01", "--to", "9000-12-31", "--by", "day"},
              1,
              "",
              "Too many buckets: the period spans 3287182 days, more than 150000 buckets by "
              "day; choose a larger --by or a shorter period.\n"},
        TCase{"UnknownSize", {"trend", "--by", "year"}, 2, "", "vok: --by takes auto"},
        TCase{"TopAndCode", {"trend", "--top", "2", "--code", "1"}, 2, "", "vok: --top and --code"},
        TCase{"TopTooLarge", {"trend", "--top", "101"}, 2, "", "vok: --top takes a whole number"},
        TCase{"UnknownFormat",
              {"summary", "--format", "xml"},
              2,
              "",
              "vok: --format takes tsv, csv or jsonl"},
        TCase{"ContextOnlyOnSummary", {"search", "--context"}, 2, "", "vok: "}));

INSTANTIATE_TEST_SUITE_P(
    Context, VokTrendTest,
    ::testing::Values(
        // Five days, 03-03 to 03-07; the previous five are 02-27 to 03-02 (205 once, 1001 twice).
        TCase{"FromTo",
              {"summary", "--from", "2024-03-03", "--to", "2024-03-07", "--context"},
              0,
              "0x7D1\t2\tHex7\t33.3\t2024-03-05\t2024-03-06\t0\t+2\tnew\tcoded again\n"
              "77\t1\tIO5\t16.7\t2024-03-04\t2024-03-04\t0\t+1\tnew\tInput lost\n"
              "205\t1\tAxis4\t16.7\t2024-03-03\t2024-03-03\t1\t0\t0.0\tTemp\xc3\xa9rature "
              "\xc3\xa9lev\xc3\xa9"
              "e\n"
              "017\t1\tMisc8\t16.7\t2024-03-07\t2024-03-07\t0\t+1\tnew\tLeading zero\n"
              "17\t1\tMisc9\t16.7\t2024-03-07\t2024-03-07\t0\t+1\tnew\tseventeen\n",
              "Num of errors: 6   Unique errors: 5   Showing top 5 from 2024-03-03 to "
              "2024-03-07\n"},
        // A description that holds a tab stays last, so the figures keep their places: every
        // line splits into the same nine figures and the rest.
        TCase{"TsvDescriptionWithATabLast",
              {"summary", "--from", "2024-03-02", "--to", "2024-03-03", "--context"},
              0,
              "1001\t1\tServo3\t50.0\t2024-03-02\t2024-03-02\t1\t0\t0.0\tServo "
              "OVERLOAD\textra column\n"
              "205\t1\tAxis4\t50.0\t2024-03-03\t2024-03-03\t1\t0\t0.0\tTemp\xc3\xa9rature "
              "\xc3\xa9lev\xc3\xa9"
              "e\n",
              "Num of errors: 2   Unique errors: 2   Showing top 2 from 2024-03-02 to "
              "2024-03-03\n"},
        // Today 03-03 and two days before: 03-01 to 03-03 (and later days); the previous three
        // days, 02-27 to 02-29, hold nothing.
        TCase{"PastDaysAsCsv",
              {"summary", "--today", "2024-03-03", "--days", "2", "--top", "2", "--context",
               "--format", "csv"},
              0,
              "code,count,source,description,share_percent,first_seen,last_seen,previous,change,"
              "change_percent\r\n"
              "1001,2,Servo3,Servo OVERLOAD\textra column,22.2,2024-03-01,2024-03-02,0,+2,new\r\n"
              "205,2,Axis4,Temp\xc3\xa9rature \xc3\xa9lev\xc3\xa9"
              "e,22.2,2024-03-01,2024-03-03,0,+2,new\r\n",
              "Num of errors: 9   Unique errors: 6   Showing top 2 from 2024-03-01 to "
              "2024-03-07\n"},
        // The period 03-02 to 03-03 against 02-29 to 03-01: 1001 1 against 1 and 205 1 against 1.
        TCase{"ChangeAsJsonNumbers",
              {"summary", "--from", "2024-03-02", "--to", "2024-03-03", "--context", "--format",
               "jsonl"},
              0,
              "{\"code\":\"1001\",\"count\":1,\"source\":\"Servo3\",\"description\":\"Servo "
              "OVERLOAD\\textra column\",\"share_percent\":50.0,\"first_seen\":\"2024-03-02\","
              "\"last_seen\":\"2024-03-02\",\"previous\":1,\"change\":0,\"change_percent\":0.0}\n"
              "{\"code\":\"205\",\"count\":1,\"source\":\"Axis4\",\"description\":\"Temp\xc3\xa9"
              "rature \xc3\xa9lev\xc3\xa9"
              "e\",\"share_percent\":50.0,\"first_seen\":\"2024-03-03\",\"last_seen\":"
              "\"2024-03-03\",\"previous\":1,\"change\":0,\"change_percent\":0.0}\n",
              "Num of errors: 2   Unique errors: 2   Showing top 2 from 2024-03-02 to "
              "2024-03-03\n"},
        // An open end: no previous period, so those columns stay empty (null in JSON).
        TCase{"OpenEndHasNoPrevious",
              {"summary", "--from", "2024-03-06", "--top", "1", "--context", "--format", "jsonl"},
              0,
              "{\"code\":\"0X7D1\",\"count\":1,\"source\":\"Hex7\",\"description\":\"coded "
              "again\",\"share_percent\":33.3,\"first_seen\":\"2024-03-06\",\"last_seen\":"
              "\"2024-03-06\",\"previous\":null,\"change\":null,\"change_percent\":null}\n",
              "Num of errors: 3   Unique errors: 3   Showing top 1 from 2024-03-06 to "
              "2024-03-07\n"},
        TCase{"SearchAsCsvKeepsTheTab",
              {"search", "--all-dates", "--code", "1001", "--format", "csv"},
              0,
              "date,time,code,source,description\r\n"
              "2024-03-01,08:00:00,1001,Servo1,Servo alarm on axis 1\r\n"
              "2024-03-02,10:00:00,1001,Servo3,Servo OVERLOAD\textra column\r\n",
              "Out of 10 errors, 2 match error code 1001\n"}));

} // namespace
} // namespace vok::test
