// SPDX-License-Identifier: GPL-3.0-or-later
#include "query/detail_query.h"

#include "test_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vok {
namespace {

using test::LoadLines;

// Checks what a detail query answers over four records: the indexes shown, the status text and,
// where a pattern cannot be used, the outcome and message. Both tests load the same list and pass
// the same open period, so only the query's code, text, flags and limit decide the answer. The
// first walks a table of queries that succeed; the second takes a malformed pattern and one that
// needs too much backtracking.
constexpr TDateRange Everything{NoLowerBound, NoUpperBound};

// Expected indexes count from 0 in this order. Record 2 has 17 in its text but 42 as its code, so
// a code filter that looked at descriptions would show up. The last text, 40 letters and then a
// different one, makes a nested repeat try a vast number of splits before it can fail.
TErrorList Fixture() {
    return LoadLines({
        {"2024-03-01", "17", "Axis1", "Axis 1 following error exceeded"},
        {"2024-03-01", "17", "Axis2", "axis 2 in-position timeout"},
        {"2024-03-02", "42", "IO", "EtherCAT slave 17 communication timeout"},
        {"2024-03-02", "42", "IO", std::string(40, 'a') + "b"},
    });
}

TEST(RunDetailQuery, NamesTheFilterAsGiven) {
    const TErrorList Errors = Fixture();
    struct TCase {
        TDetailQuery Query;
        std::vector<std::size_t> Shown;
        std::string Status;
    };
    // Each query gives code, text, pattern or plain keyword, case-sensitive or not, and optionally
    // a limit.
    const TCase Cases[] = {
        {{"", "TIMEOUT", false, false}, {1, 2}, "Out of 4 errors, 2 match keyword \"TIMEOUT\""},
        {{"", "axis [0-9]+ .*error", true, false},
         {0},
         "Out of 4 errors, 1 match pattern \"axis [0-9]+ .*error\""},
        {{"", "^axis", true, true},
         {1},
         "Out of 4 errors, 1 match case-sensitive pattern \"^axis\""},
        {{"17", "timeout$", true, false},
         {1},
         "Out of 4 errors, 1 match error code 17 and pattern \"timeout$\""},
        // The keyword is a plain text, brackets and all.
        {{"", "[0-9]", false, false}, {}, "Out of 4 errors, 0 match keyword \"[0-9]\""},
        // An empty pattern is no filter, as an empty keyword is.
        {{"42", "", true, false}, {2, 3}, "Out of 4 errors, 2 match error code 42"},
        {{"", "timeout", true, false, 1},
         {1},
         "Out of 4 errors, 2 match pattern \"timeout\" (showing first 1)"},
    };
    for (const TCase& Case : Cases) {
        const TDetailAnswer Answer = RunDetailQuery(Errors, Everything, Case.Query);
        EXPECT_EQ(Answer.Outcome, TDetailAnswer::TOutcome::Found) << Case.Query.Text;
        EXPECT_EQ(Answer.Result.Shown, Case.Shown) << Case.Query.Text;
        EXPECT_EQ(Answer.StatusText, Case.Status);
        EXPECT_EQ(Answer.Message, "");
    }
}

TEST(RunDetailQuery, SaysWhyAPatternCannotBeUsed) {
    const TErrorList Errors = Fixture();
    const TDetailAnswer Bad = RunDetailQuery(Errors, Everything, {"", "slave (1", true, false});
    EXPECT_EQ(Bad.Outcome, TDetailAnswer::TOutcome::BadPattern);
    EXPECT_EQ(Bad.Message, "Invalid pattern \"slave (1\": missing closing parenthesis at the end "
                           "of the pattern.");
    EXPECT_EQ(Bad.StatusText, "");
    // Typed as a keyword, the same text is searched for as it is.
    EXPECT_EQ(RunDetailQuery(Errors, Everything, {"", "slave (1", false, false}).Outcome,
              TDetailAnswer::TOutcome::Found);

    const TDetailAnswer Complex = RunDetailQuery(Errors, Everything, {"", "(a+)+$", true, false});
    EXPECT_EQ(Complex.Outcome, TDetailAnswer::TOutcome::TooComplex);
    // Searching backwards from position 0 can only match at the start, so the rest of the message
    // is left open. Records are numbered from 1 in the text: index 3 is record 4.
    EXPECT_EQ(Complex.Message.rfind("Pattern \"(a+)+$\" is too complex: matching it against "
                                    "record 4 (2024-03-02 10:00:00, code 42)",
                                    0),
              0u)
        << Complex.Message;
    EXPECT_TRUE(Complex.Result.Shown.empty());
    EXPECT_EQ(Complex.StatusText, "");
}

} // namespace
} // namespace vok
