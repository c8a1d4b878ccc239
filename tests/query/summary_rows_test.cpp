// SPDX-License-Identifier: GPL-3.0-or-later
#include "query/summary_rows.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace vok {
namespace {

// Ranked as a summary is, with codes on both sides of 1000.
TSummaryList Ranked(const std::vector<std::int32_t>& Codes) {
    TSummaryList Summary;
    // Counts fall by one per row, so the codes are already in rank order: {5, 4, 3} gets 1000, 999
    // and 998.
    std::int32_t Count = 1000;
    for (const std::int32_t Code : Codes)
        Summary.push_back({std::to_string(Code), Code, "S", "D", Count--});
    return Summary;
}

struct TRowsCase {
    const char* Name;
    std::vector<std::int32_t> Codes;
    // Filled by position in the cases below: the row limit, then show all, then non-recoverable
    // codes only.
    TSummaryOptions Options;
    // Indexes into the ranked summary, not codes.
    std::vector<std::size_t> Shown;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const TRowsCase& Case, std::ostream* Out) {
    *Out << Case.Name;
}

class ShownSummaryRowsTest : public ::testing::TestWithParam<TRowsCase> {};

TEST_P(ShownSummaryRowsTest, FiltersBeforeTheLimit) {
    const TRowsCase& Case = GetParam();
    EXPECT_EQ(ShownSummaryRows(Ranked(Case.Codes), Case.Options), Case.Shown);
}

// Each Name becomes part of a test name, so it must be unique here and made of letters and digits.
// In NonRecoverableThenTop the codes above 1000 sit at rows 1, 3 and 4, and the limit of 2 keeps
// the first two; a limit applied before the filter would leave row 1 alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShownSummaryRowsTest,
    ::testing::Values(
        TRowsCase{"TopCuts", {5, 4, 3, 2, 1}, {3, false, false}, {0, 1, 2}},
        TRowsCase{"FewerThanTop", {5, 4, 3, 2, 1}, {20, false, false}, {0, 1, 2, 3, 4}},
        TRowsCase{"ShowAllIgnoresTop", {5, 4, 3, 2, 1}, {1, true, false}, {0, 1, 2, 3, 4}},
        // 1000 is recoverable, 1001 is not; negative codes are passed over too.
        TRowsCase{"NonRecoverable", {1000, 1001, -5, 2000, 7}, {20, false, true}, {1, 3}},
        // Rows passed over do not use up the limit.
        TRowsCase{"NonRecoverableThenTop", {1, 1001, 2, 1002, 1003}, {2, false, true}, {1, 3}},
        TRowsCase{"NonRecoverableShowAll", {1, 1001, 2, 1002}, {1, true, true}, {1, 3}},
        TRowsCase{"NoneAbove1000", {1, 2, 1000}, {20, false, true}, {}},
        TRowsCase{"Empty", {}, {20, false, false}, {}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST(ShownSummaryRows, TwelveCodesThreeNonRecoverable) {
    // The three codes above 1000 (1500, 1200 and 1001) sit at indexes 2, 6 and 11.
    const TSummaryList Summary = Ranked({1, 2, 1500, 3, 4, 5, 1200, 6, 7, 8, 9, 1001});
    const auto Shown = ShownSummaryRows(Summary, {20, false, true});
    EXPECT_EQ(Shown, (std::vector<std::size_t>{2, 6, 11}));
    // The 40 is simply passed in and is unrelated to the counts Ranked makes up.
    EXPECT_EQ(
        SummaryStatusText(40, Summary.size(), Shown.size(), "2024-03-01", "2024-03-09"),
        "Num of errors: 40   Unique errors: 12   Showing top 3 from 2024-03-01 to 2024-03-09");
}

TEST(SummaryStatusText, SaysSoWhenThePeriodIsEmpty) {
    EXPECT_EQ(SummaryStatusText(0, 0, 0, "", ""),
              "No errors found within the specified date range.");
    // With a non-zero total the full sentence appears even when no row is shown, and the largest
    // 32-bit count is printed whole.
    EXPECT_EQ(SummaryStatusText(2147483647, 5, 0, "a", "b"),
              "Num of errors: 2147483647   Unique errors: 5   Showing top 0 from a to b");
}

} // namespace
} // namespace vok
