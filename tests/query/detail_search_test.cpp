// SPDX-License-Identifier: GPL-3.0-or-later
#include "query/detail_search.h"
#include "query/text.h"

#include "test_log.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace vok {
namespace {

using test::LoadLines;
using test::TLine;

// Checks the search that picks records by period, exact code text and keyword, and the wording of
// its filters and counts. A table over eight records settles the matching rules; further tests
// cover the period's bounds, the row limit and a random list longer than one chunk, compared with
// a plain loop. A search returns the number of records in the period, the number of those that
// match, and the indexes to show, which a limit can cut short without changing the counts.
std::int32_t Day(const char* Text) {
    return DateTextToDayNumber(Text);
}

constexpr TDateRange Everything{NoLowerBound, NoUpperBound};

// The records used by the filter table, with their index in the comment.
TErrorList FilterFixture() {
    return LoadLines({
        {"2024-03-01", "17", "S1", "Servo alarm"},           // 0
        {"2024-03-01", "017", "S2", "Servo alarm"},          // 1: same number, other text
        {"2024-03-02", " 17", "S3", "xAbcx"},                // 2
        {"2024-03-02", "0x1f", "S4", "xABCx"},               // 3
        {"2024-03-03", "0X1F", "abc", "nothing here"},       // 4: keyword only in Source
        {"2024-03-03", "17", "S6", "two  words"},            // 5
        {"2024-03-04", "17", "S7", "two words caf\xc3\xa9"}, // 6
        {"2024-02-28", "17", "S8", "Servo alarm"},           // 7: before the period below
    });
}

// One row of the table. Shown holds indexes into FilterFixture in file order, and the expected
// match count is taken from its length, so this form suits only searches that no limit cuts short.
struct TFilterCase {
    const char* Name;
    std::string Code;
    std::string Keyword;
    std::vector<std::size_t> Shown;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const TFilterCase& Case, std::ostream* Out) {
    *Out << Case.Name;
}

class SearchDetailsFilterTest : public ::testing::TestWithParam<TFilterCase> {};

TEST_P(SearchDetailsFilterTest, MatchesAsTheWindowDoes) {
    const TFilterCase& Case = GetParam();
    const TErrorList Errors = FilterFixture();
    const TDateRange March{Day("2024-03-01"), Day("2024-03-31")};
    const TDetailResult Result = SearchDetails(Errors, March, Case.Code, Case.Keyword);
    // March leaves out record 7 alone, so 7 of the 8 records are in range whatever the filters
    // are: code and keyword lower the match count, not this one.
    EXPECT_EQ(Result.InRangeCount, 7);
    EXPECT_EQ(Result.Shown, Case.Shown);
    EXPECT_EQ(Result.MatchCount, static_cast<std::int32_t>(Case.Shown.size()));
}

// Worked through for code 17 with keyword servo: records 0, 5, 6 and 7 have the code as written, 7
// lies before the period, and of the rest only 0 mentions servo. Keywords ignore case for ASCII
// letters only: CAF finds caf, but the bytes c3 89 do not find c3 a9. The last argument names the
// tests, and GoogleTest needs those names to be unique and free of blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, SearchDetailsFilterTest,
    ::testing::Values(TFilterCase{"NoFilter", "", "", {0, 1, 2, 3, 4, 5, 6}},
                      // The code text as written: not "017", not " 17", not a number comparison.
                      TFilterCase{"CodeExact", "17", "", {0, 5, 6}},
                      TFilterCase{"CodeWithBlankAsStored", " 17", "", {2}},
                      // One group for both spellings, but only the exact one matches.
                      TFilterCase{"HexCodeCaseSensitive", "0x1f", "", {3}},
                      TFilterCase{"HexCodeOtherCase", "0X1F", "", {4}},
                      TFilterCase{"CodeWithoutRecords", "0x1F", "", {}},
                      TFilterCase{"CodeNeverSeen", "4711", "", {}},
                      TFilterCase{"KeywordAnyCase", "", "abc", {2, 3}},
                      TFilterCase{"KeywordNotInSource", "", "nothing", {4}},
                      TFilterCase{"KeywordExactGap", "", "two words", {6}},
                      TFilterCase{"KeywordNonAsciiExact", "", "CAF\xc3\xa9", {6}},
                      TFilterCase{"KeywordNonAsciiNoFold", "", "CAF\xc3\x89", {}},
                      TFilterCase{"CodeAndKeyword", "17", "servo", {0}},
                      TFilterCase{"CodeAndKeywordNone", "017", "abc", {}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST(SearchDetails, CountsThePeriodWithInclusiveBounds) {
    const TErrorList Errors = FilterFixture();
    struct TCase {
        TDateRange Range;
        std::int32_t InRange;
    };
    // Both bounds belong to the period: 2024-03-02 to 2024-03-03 takes records 2 to 5. The
    // earliest date is on the last record of the file, so a search that took the list to be in
    // date order would miscount.
    const TCase Cases[] = {
        {{Day("2024-03-01"), Day("2024-03-01")}, 2},
        {{Day("2024-03-02"), Day("2024-03-03")}, 4},
        {{Day("2024-02-28"), NoUpperBound}, 8},
        {{NoLowerBound, Day("2024-02-28")}, 1},
        {Everything, 8},
        {{Day("2024-03-05"), NoUpperBound}, 0},
        {{Day("2024-03-03"), Day("2024-03-02")}, 0}, // From after To: nothing, no wrap-round
    };
    for (const TCase& Case : Cases) {
        const TDetailResult Result = SearchDetails(Errors, Case.Range, "", "");
        EXPECT_EQ(Result.InRangeCount, Case.InRange) << Case.Range.FromDay;
        EXPECT_EQ(Result.MatchCount, Case.InRange);
        EXPECT_EQ(Result.Shown.size(), static_cast<std::size_t>(Case.InRange));
    }
}

TEST(SearchDetails, KeepsOnlyTheFirstLimitMatchesButCountsThemAll) {
    const TErrorList Errors = FilterFixture();
    // Code 17 stands on records 0, 5, 6 and 7. The limit keeps the first two, yet the count must
    // reach 4, so counting goes on after the list of rows is full.
    const TDetailResult Limited = SearchDetails(Errors, Everything, "17", "", 2);
    EXPECT_EQ(Limited.MatchCount, 4);
    EXPECT_EQ(Limited.Shown, (std::vector<std::size_t>{0, 5}));
    // A limit of 0 means no limit, not an empty list.
    const TDetailResult Unlimited = SearchDetails(Errors, Everything, "17", "", 0);
    EXPECT_EQ(Unlimited.Shown, (std::vector<std::size_t>{0, 5, 6, 7}));
    const TDetailResult NoFilter = SearchDetails(Errors, Everything, "", "", 3);
    EXPECT_EQ(NoFilter.MatchCount, 8);
    EXPECT_EQ(NoFilter.Shown, (std::vector<std::size_t>{0, 1, 2}));
}

// Records spread over several chunks of the list, checked against the plain definition: every
// record in the period whose code text is the filter and whose upper-cased description holds the
// upper-cased keyword, first ones in file order.
TEST(SearchDetails, AgreesWithThePlainDefinitionAcrossChunks) {
    // Three spellings here differ only by a leading zero or by letter case, so a search comparing
    // numbers or folded codes would disagree with the loop below.
    const std::vector<std::string> Codes = {"17", "017", "0x1f", "0X1F", "1001"};
    const std::vector<std::string> Words = {"Servo", "servo ALARM", "axis", "SeRvO", "limit"};
    std::vector<TLine> Lines;
    std::mt19937 Random(7);
    const std::size_t Count = TErrorList::ChunkSize + 4321; // over a chunk boundary
    for (std::size_t I = 0; I < Count; ++I) {
        // Dates are drawn at random, so records inside and outside the period are mixed through
        // the whole list. Stopping at 28 keeps the day valid in every month.
        const int DayOfMonth = 1 + static_cast<int>(Random() % 28);
        std::string Date =
            "2024-03-" + std::string(DayOfMonth < 10 ? "0" : "") + std::to_string(DayOfMonth);
        Lines.push_back({Date, Codes[Random() % Codes.size()], "S",
                         Words[Random() % Words.size()] + " " + Words[Random() % Words.size()]});
    }
    const TErrorList Errors = LoadLines(Lines);
    ASSERT_EQ(Errors.size(), Count);

    const TDateRange Range{Day("2024-03-05"), Day("2024-03-20")};
    for (const std::string& Code : {std::string(), std::string("0x1f"), std::string("1001")}) {
        // The keyword "servo servo" can match only across two joined words, as in "SeRvO servo
        // ALARM".
        for (const std::string& Keyword :
             {std::string(), std::string("alarm"), std::string("servo servo")}) {
            const std::size_t Limit = 1000;
            std::int32_t InRange = 0;
            std::int32_t Matches = 0;
            std::vector<std::size_t> Shown;
            for (std::size_t I = 0; I < Errors.size(); ++I) {
                const TErrorRec Rec = Errors[I];
                // The order of the steps is part of the definition: a record counts as in range
                // before the filters see it, and as a match before the limit decides whether its
                // index is kept.
                if (Rec.DayNumber < Range.FromDay || Rec.DayNumber > Range.ToDay)
                    continue;
                ++InRange;
                if (!Code.empty() && Rec.CodeText != Code)
                    continue;
                if (!Keyword.empty() &&
                    AsciiUpper(Rec.Description).find(AsciiUpper(Keyword)) == std::string::npos)
                    continue;
                ++Matches;
                if (Shown.size() < Limit)
                    Shown.push_back(I);
            }
            const TDetailResult Result = SearchDetails(Errors, Range, Code, Keyword, Limit);
            EXPECT_EQ(Result.InRangeCount, InRange);
            EXPECT_EQ(Result.MatchCount, Matches) << Code << " / " << Keyword;
            EXPECT_EQ(Result.Shown, Shown) << Code << " / " << Keyword;
        }
    }
}

TEST(FilterDescription, NamesTheFiltersAsTyped) {
    EXPECT_EQ(FilterDescription("", ""), "no filter");
    EXPECT_EQ(FilterDescription("1001", ""), "error code 1001");
    EXPECT_EQ(FilterDescription("", "Servo alarm"), "keyword \"Servo alarm\"");
    EXPECT_EQ(FilterDescription("0x1f", "abc"), "error code 0x1f and keyword \"abc\"");
}

TEST(DetailStatusText, NamesTheLimitOnlyWhenMoreMatched) {
    struct TCase {
        std::int32_t InRange;
        std::int32_t Matches;
        std::size_t Limit;
        std::string Text;
    };
    const TCase Cases[] = {
        {0, 0, MaxDetailRows, "Out of 0 errors, 0 match no filter"},
        {250000, 100000, MaxDetailRows, "Out of 250000 errors, 100000 match no filter"},
        {250000, 100001, MaxDetailRows,
         "Out of 250000 errors, 100001 match no filter (showing first 100000)"},
        {50, 11, 10, "Out of 50 errors, 11 match no filter (showing first 10)"},
        {50, 11, 0, "Out of 50 errors, 11 match no filter"}, // no limit
    };
    // Shown is left empty on purpose of the table: the text has to follow from the counts and the
    // limit alone. With a limit of 100000, 100000 matches add no note and 100001 do.
    for (const TCase& Case : Cases) {
        TDetailResult Result;
        Result.InRangeCount = Case.InRange;
        Result.MatchCount = Case.Matches;
        EXPECT_EQ(DetailStatusText(Result, "no filter", Case.Limit), Case.Text);
    }
}

// 100000 rows is the most the window lists; one match more switches the status format.
TEST(SearchDetails, KeepsAtMostMaxDetailRows) {
    // One record with another code follows the full number of rows, so the same list gives exactly
    // the limit when filtered by code 5 and one more than the limit without a filter.
    std::vector<TLine> Lines(MaxDetailRows, TLine{"2024-03-01", "5"});
    Lines.push_back(TLine{"2024-03-01", "6"});
    const TErrorList Errors = LoadLines(Lines);

    const TDetailResult Exactly = SearchDetails(Errors, Everything, "5", "");
    EXPECT_EQ(Exactly.MatchCount, 100000);
    EXPECT_EQ(Exactly.Shown.size(), MaxDetailRows);
    EXPECT_EQ(DetailStatusText(Exactly, FilterDescription("5", "")),
              "Out of 100001 errors, 100000 match error code 5");

    const TDetailResult OneMore = SearchDetails(Errors, Everything, "", "");
    EXPECT_EQ(OneMore.MatchCount, 100001);
    // Fatal, because back() on an empty list would be undefined. The last index kept is then
    // 99999, so it is the final record that drops out.
    ASSERT_EQ(OneMore.Shown.size(), MaxDetailRows);
    EXPECT_EQ(OneMore.Shown.back(), MaxDetailRows - 1);
    EXPECT_EQ(DetailStatusText(OneMore, FilterDescription("", "")),
              "Out of 100001 errors, 100001 match no filter (showing first 100000)");
}

} // namespace
} // namespace vok
