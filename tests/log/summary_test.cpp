// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/day_number.h"
#include "log/loader.h"
#include "log/summary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vok {
namespace {

// Checks how BuildSummary groups a log's records by code over a period of days. Each test writes
// its records as Row values, which Load turns into log text and puts through the real loader, so
// the parser runs as well. Summarise then calls BuildSummary on outputs that already hold junk,
// and the test compares the rows, total and dates that come back. The order of the rows passed to
// Load matters, since ties, code spelling, source and the first and last dates all depend on file
// order.
struct Row {
    std::string Date;
    std::string Code;
    std::string Source;
    // Defaulted so that a test that doesn't look at descriptions can give three fields.
    std::string Description = "d";
};

TErrorList Load(const std::vector<Row>& Rows) {
    std::string Bytes;
    for (const Row& R : Rows)
        Bytes += "C\t" + R.Date + " 10:00:00\t" + R.Code + "\tTRUE\tTRUE\t" + R.Source + "\t" +
                 R.Description + "\n";
    TErrorList Errors;
    std::string ErrMsg;
    // EXPECT rather than ASSERT, because gtest's fatal assertions can only be used in functions
    // returning void. After a failed load the test therefore still runs on, with whatever Errors
    // holds.
    EXPECT_TRUE(LoadErrorsBytes(Bytes, "F", Errors, ErrMsg)) << ErrMsg;
    return Errors;
}

// The starting values are ones no test expects, so an output that BuildSummary leaves untouched
// shows up as a mismatch.
struct Result {
    TSummaryList Summary;
    std::int64_t Total = -1;
    std::string FirstDate = "stale";
    std::string LastDate = "stale";
};

Result Summarise(const TErrorList& Errors, std::int32_t From, std::int32_t To) {
    Result R;
    // A leftover row that BuildSummary has to drop; if it appended instead, the size checks and
    // the empty cases would fail.
    R.Summary.push_back({"stale", 1, "s", "d", 1});
    BuildSummary(Errors, From, To, R.Summary, R.Total, R.FirstDate, R.LastDate);
    return R;
}

std::int32_t Day(const char* Text) {
    return DateTextToDayNumber(Text);
}

TEST(BuildSummary, WorkedExample) {
    const TErrorList Errors = Load({{"2024-03-01", "1001", "S1"},
                                    {"2024-03-02", "205", "S2"},
                                    {"2024-03-02", "1001", "S3"},
                                    {"2024-02-10", "205", "S9"},
                                    {"2024-03-03", "205", "S4"},
                                    {"2024-03-04", "77", "S5"}});
    // The February record falls outside the period, leaving five. Codes 1001 and 205 have two
    // each, and 1001 leads because its first record comes earlier.
    const Result R = Summarise(Errors, Day("2024-03-01"), Day("2024-03-31"));
    EXPECT_EQ(R.Total, 5);
    EXPECT_EQ(R.FirstDate, "2024-03-01");
    EXPECT_EQ(R.LastDate, "2024-03-04");
    // Stops the test here on a wrong size, as the indexing below would run past the end.
    ASSERT_EQ(R.Summary.size(), 3u);
    EXPECT_EQ(R.Summary[0].CodeText, "1001");
    EXPECT_EQ(R.Summary[0].Count, 2);
    EXPECT_EQ(R.Summary[0].Source, "S3");
    EXPECT_EQ(R.Summary[0].Code, 1001);
    EXPECT_EQ(R.Summary[1].CodeText, "205");
    EXPECT_EQ(R.Summary[1].Source, "S4");
    EXPECT_EQ(R.Summary[2].CodeText, "77");
    EXPECT_EQ(R.Summary[2].Count, 1);
}

TEST(BuildSummary, EmptyResults) {
    const TErrorList Errors = Load({{"2024-03-01", "1", "S"}, {"2024-03-05", "2", "S"}});
    const TErrorList None;
    struct Case {
        const TErrorList* List;
        std::int32_t From;
        std::int32_t To;
    };
    // In turn: no records at all, a period lying between the two records' days, and a period whose
    // end comes before its start.
    for (const Case& C :
         {Case{&None, 0, NoUpperBound}, Case{&Errors, Day("2024-03-02"), Day("2024-03-04")},
          Case{&Errors, Day("2024-03-05"), Day("2024-03-01")}}) {
        const Result R = Summarise(*C.List, C.From, C.To);
        EXPECT_TRUE(R.Summary.empty());
        EXPECT_EQ(R.Total, 0);
        EXPECT_EQ(R.FirstDate, "");
        EXPECT_EQ(R.LastDate, "");
    }
}

TEST(BuildSummary, BoundsAreInclusiveAndNoUpperBoundTakesEveryLaterDay) {
    const TErrorList Errors = Load({{"2024-02-29", "1", "S"},
                                    {"2024-03-01", "2", "S"},
                                    {"2024-03-31", "3", "S"},
                                    {"2024-04-01", "4", "S"},
                                    {"9999-12-31", "5", "S"}});
    // Only the records on the two bounds count; those of 29 February and 1 April are each one day
    // outside.
    EXPECT_EQ(Summarise(Errors, Day("2024-03-01"), Day("2024-03-31")).Total, 2);
    EXPECT_EQ(Summarise(Errors, Day("2024-03-01"), NoUpperBound).Total, 4);
}

TEST(BuildSummary, GroupsByCodeTextIgnoringLetterCaseOnly) {
    const TErrorList Errors = Load({{"2024-03-01", "0x1f", "A"},
                                    {"2024-03-01", "12", "B"},
                                    {"2024-03-01", "0X1F", "C"},
                                    {"2024-03-01", "012", "D"},
                                    {"2024-03-01", " 12", "E"}});
    const Result R = Summarise(Errors, 0, NoUpperBound);
    ASSERT_EQ(R.Summary.size(), 4u);
    EXPECT_EQ(R.Summary[0].CodeText, "0x1f");
    EXPECT_EQ(R.Summary[0].Count, 2);
    EXPECT_EQ(R.Summary[0].Source, "C");
    // The text is read as hexadecimal: 0x1f is 16 + 15 = 31.
    EXPECT_EQ(R.Summary[0].Code, 31);
    std::vector<std::string> Rest;
    // Starts after the merged row. The other three texts all have the number 12 yet stay apart, so
    // neither the number nor trimmed text can serve as the grouping key.
    for (std::size_t I = 1; I < R.Summary.size(); ++I) {
        Rest.emplace_back(R.Summary[I].CodeText);
        EXPECT_EQ(R.Summary[I].Code, 12);
    }
    // The larger row stands first in file order, so the ties keep their order.
    EXPECT_EQ(Rest, (std::vector<std::string>{"12", "012", " 12"}));
}

TEST(BuildSummary, TakesCodeTextFromTheFirstRecordOfThePeriodAndSourceFromTheLast) {
    const TErrorList Errors = Load({{"2024-01-01", "0XAB", "Old", "old text"},
                                    {"2024-03-01", "0xab", "First", "first text"},
                                    {"2024-03-02", "0xAB", "Last", "last text"},
                                    {"2024-05-01", "0xab", "Later", "later text"}});
    // The first and last records lie outside the period, so neither the spelling 0XAB nor the
    // source Later may appear.
    const Result R = Summarise(Errors, Day("2024-03-01"), Day("2024-03-31"));
    ASSERT_EQ(R.Summary.size(), 1u);
    EXPECT_EQ(R.Summary[0].CodeText, "0xab");
    EXPECT_EQ(R.Summary[0].Source, "Last");
    EXPECT_EQ(R.Summary[0].Description, "last text");
}

TEST(BuildSummary, FirstAndLastDatesFollowFileOrderNotTime) {
    const TErrorList Errors = Load({{"2024-03-10", "1", "S"},
                                    {"2024-03-01", "1", "S"},
                                    {"2024-03-20", "1", "S"},
                                    {"2024-03-05", "1", "S"}});
    const Result R = Summarise(Errors, 0, NoUpperBound);
    // By time these would be 2024-03-01 and 2024-03-20, the second and third records.
    EXPECT_EQ(R.FirstDate, "2024-03-10");
    EXPECT_EQ(R.LastDate, "2024-03-05");
}

TEST(BuildSummary, KeepsEveryDistinctCode) {
    std::vector<Row> Rows;
    for (int I = 0; I < 257; ++I)
        Rows.push_back({"2024-03-01", std::to_string(I), "S"});
    for (int I = 0; I < 10; ++I)
        Rows.push_back({"2024-03-01", "256", "S"});
    const TErrorList Errors = Load(Rows);
    const Result R = Summarise(Errors, 0, NoUpperBound);
    ASSERT_EQ(R.Summary.size(), 257u);
    EXPECT_EQ(R.Summary[0].CodeText, "256");
    // One record from the first loop and ten from the second, which lifts the code met last to the
    // top; the total is 257 + 10 = 267.
    EXPECT_EQ(R.Summary[0].Count, 11);
    EXPECT_EQ(R.Total, 267);
}

} // namespace
} // namespace vok
