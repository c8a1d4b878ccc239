// SPDX-License-Identifier: GPL-3.0-or-later
// The search by keyword or pattern shared out between threads gives what one thread gives, and
// what the plain definition gives: matches on both sides of every cut between the parts, hits
// of the scanned text outside the description, and the row cap met exactly or passed by one.

#include "query/detail_search.h"
#include "query/pattern_matcher.h"
#include "query/text.h"

#include "test_log.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

namespace vok {
namespace {

using test::LoadLines;
using test::TLine;

std::int32_t Day(const char* Text) {
    return DateTextToDayNumber(Text);
}

constexpr TDateRange Everything{NoLowerBound, NoUpperBound};

// Thread counts and part sizes that cut a few thousand records into many parts.
const std::vector<TSearchThreads> ThreadChoices = {{1}, {2, 1}, {3, 100}, {7, 1}, {16, 2000}};

std::string DateOf(int DayOfMonth) {
    return std::string("2024-03-") + (DayOfMonth < 10 ? "0" : "") + std::to_string(DayOfMonth);
}

// Random records whose sources and descriptions hold the keywords, parts of them, the same words
// split by the column tab, non-ASCII and invalid UTF-8 bytes, and empty descriptions.
std::vector<TLine> RandomLines(std::size_t Count, std::uint32_t Seed) {
    const std::vector<std::string> Pieces = {
        "Servo",       "servo ALARM", "axis 12",  "AXIS 7 following error",
        "timeout",     "TimeOut",     "time",     "out",
        "caf\xc3\xa9", "CAF\xc3\x89", "\xff\xfe", "slave 17 ",
        "slave 7 ",    "x",
    };
    const std::vector<std::string> Sources = {"S", "timeout", "Axis3", "servo", "time"};
    const std::vector<std::string> Codes = {"17", "017", "0x1f", "0X1F", "1001"};
    std::mt19937 Random(Seed);
    std::vector<TLine> Lines;
    Lines.reserve(Count);
    for (std::size_t I = 0; I < Count; ++I) {
        std::string Description;
        const std::size_t Words = Random() % 4; // none now and then
        for (std::size_t W = 0; W < Words; ++W)
            Description += (W ? " " : "") + Pieces[Random() % Pieces.size()];
        Lines.push_back({DateOf(1 + static_cast<int>(Random() % 28)),
                         Codes[Random() % Codes.size()], Sources[Random() % Sources.size()],
                         Description});
    }
    return Lines;
}

// What the search must give, by its definition, record by record.
template <typename TDescriptionMatches>
TDetailResult Expected(const TErrorList& Errors, const TDateRange& Range, const std::string& Code,
                       std::size_t Limit, TDescriptionMatches&& Matches) {
    TDetailResult Result;
    for (std::size_t I = 0; I < Errors.size(); ++I) {
        const TErrorRec Rec = Errors[I];
        if (Rec.DayNumber < Range.FromDay || Rec.DayNumber > Range.ToDay)
            continue;
        ++Result.InRangeCount;
        if (!Code.empty() && Rec.CodeText != Code)
            continue;
        if (!Matches(Rec.Description))
            continue;
        ++Result.MatchCount;
        if (Limit == 0 || Result.Shown.size() < Limit)
            Result.Shown.push_back(I);
    }
    return Result;
}

void ExpectSame(const TDetailResult& Got, const TDetailResult& Want, const std::string& What) {
    EXPECT_EQ(Got.InRangeCount, Want.InRangeCount) << What;
    EXPECT_EQ(Got.MatchCount, Want.MatchCount) << What;
    EXPECT_EQ(Got.Shown, Want.Shown) << What;
    EXPECT_FALSE(Got.TooComplexAt) << What;
}

std::string Describe(const TSearchThreads& Threads, const TDateRange& Range) {
    return "threads " + std::to_string(Threads.Count) + " / " +
           std::to_string(Threads.MinRecordsPerPart) + ", days " + std::to_string(Range.FromDay) +
           ".." + std::to_string(Range.ToDay);
}

const std::vector<TDateRange> Ranges = {
    Everything,
    {Day("2024-03-05"), Day("2024-03-20")}, // most records, not all: both search paths
    {Day("2024-03-27"), Day("2024-03-27")}, // a few records spread over the file
    {Day("2024-04-01"), NoUpperBound},      // none
};

TEST(ParallelSearch, KeywordGivesWhatTheDefinitionGives) {
    for (const std::uint32_t Seed : {1u, 2u, 3u}) {
        const TErrorList Errors = LoadLines(RandomLines(6000, Seed));
        for (const std::string Keyword : {"timeout", "servo", "AXIS 7 following", "caf\xc3\xa9",
                                          "\xff\xfe", "S\tservo", "xx", "o"}) {
            const std::string Folded = AsciiUpper(Keyword);
            for (const std::string Code : {"", "0x1f", "17"}) {
                for (const TDateRange& Range : Ranges) {
                    for (const std::size_t Limit : {std::size_t{0}, std::size_t{50}}) {
                        const TDetailResult Want =
                            Expected(Errors, Range, Code, Limit, [&](std::string_view Text) {
                                return AsciiUpper(Text).find(Folded) != std::string::npos;
                            });
                        for (const TSearchThreads& Threads : ThreadChoices) {
                            ExpectSame(SearchDetails(Errors, Range, Code, Keyword, Limit, Threads),
                                       Want,
                                       Keyword + " / " + Code + ", " + Describe(Threads, Range));
                        }
                    }
                }
            }
        }
    }
}

TEST(ParallelSearch, PatternGivesWhatMatchingEveryRecordGives) {
    const TErrorList Errors = LoadLines(RandomLines(6000, 11));
    for (const std::string Pattern :
         {"timeout", "axis [0-9]+ .*error", "^servo", "alarm$", "time|out", "slave 1[0-9] ",
          "caf\xc3\xa9", "\\xff", "(?i)TIMEOUT", "^$", "x x", "S\tservo"}) {
        for (const bool CaseSensitive : {false, true}) {
            TPatternError Error;
            const std::optional<TPatternMatcher> Matcher =
                TPatternMatcher::Compile(Pattern, CaseSensitive, Error);
            ASSERT_TRUE(Matcher) << Pattern << ": " << Error.Reason;
            TPatternScratch Scratch(*Matcher);
            for (const std::string Code : {"", "0X1F"}) {
                for (const TDateRange& Range : Ranges) {
                    const TDetailResult Want =
                        Expected(Errors, Range, Code, 100, [&](std::string_view Text) {
                            return Matcher->Match(Text, Scratch) == TMatchOutcome::Match;
                        });
                    for (const TSearchThreads& Threads : ThreadChoices) {
                        ExpectSame(SearchDetails(Errors, Range, Code, *Matcher, 100, Threads), Want,
                                   Pattern + " / " + Code + ", " + Describe(Threads, Range));
                    }
                }
            }
        }
    }
}

// Matches placed right before and right after every cut between the parts, and in the first
// and last record, and none in between: each part must keep and count its own.
TEST(ParallelSearch, MatchesBesideEveryCutAreKept) {
    constexpr std::size_t Count = 5000;
    for (const TSearchThreads& Threads : ThreadChoices) {
        const std::vector<TRecordRange> Parts = SplitRecords({0, Count}, Threads);
        std::vector<TLine> Lines(Count, TLine{"2024-03-01", "5", "timeout", "nothing here"});
        std::vector<std::size_t> Want;
        for (const TRecordRange& Part : Parts) {
            for (const std::size_t Index : {Part.Begin, Part.End - 1}) {
                Lines[Index].Description = "drive TIMEOUT " + std::to_string(Index);
                if (Want.empty() || Want.back() != Index)
                    Want.push_back(Index);
            }
        }
        const TErrorList Errors = LoadLines(Lines);
        const TDetailResult Got = SearchDetails(Errors, Everything, "", "timeout", 0, Threads);
        EXPECT_EQ(Got.Shown, Want) << Parts.size() << " parts";
        EXPECT_EQ(Got.MatchCount, static_cast<std::int32_t>(Want.size()));
        EXPECT_EQ(Got.InRangeCount, static_cast<std::int32_t>(Count));
    }
}

// The cap of the window's grid, met exactly and passed by one, with the matches spread over the
// parts so that the cut is made while joining them.
TEST(ParallelSearch, KeepsExactlyTheFirstHundredThousand) {
    constexpr std::size_t Count = 150000;
    for (const std::size_t Matches : {MaxDetailRows, MaxDetailRows + 1}) {
        std::vector<TLine> Lines(Count, TLine{"2024-03-01", "5", "S", "nothing"});
        // Every record but the first Count - Matches of the second half matches.
        std::vector<std::size_t> Want;
        for (std::size_t I = 0; I < Count; ++I) {
            const bool Matching = I < Count / 2 || I >= Count / 2 + (Count - Matches);
            if (Matching) {
                Lines[I].Description = "servo timeout";
                if (Want.size() < MaxDetailRows)
                    Want.push_back(I);
            }
        }
        const TErrorList Errors = LoadLines(Lines);
        for (const TSearchThreads& Threads :
             {TSearchThreads{1}, TSearchThreads{2, 1}, TSearchThreads{5, 1}}) {
            const TDetailResult Got =
                SearchDetails(Errors, Everything, "", "TIMEOUT", MaxDetailRows, Threads);
            EXPECT_EQ(Got.MatchCount, static_cast<std::int32_t>(Matches));
            EXPECT_EQ(Got.Shown, Want) << Matches << " on " << Threads.Count;
            EXPECT_EQ(DetailStatusText(Got, FilterDescription("", "TIMEOUT")),
                      Matches == MaxDetailRows
                          ? "Out of 150000 errors, 100000 match keyword \"TIMEOUT\""
                          : "Out of 150000 errors, 100001 match keyword \"TIMEOUT\" (showing "
                            "first 100000)");
        }
    }
}

// A record the pattern is too complex for stops the search on every thread, whichever part it
// lies in, and says which record it was.
TEST(ParallelSearch, TooComplexStopsTheSearch) {
    std::vector<TLine> Lines(4000, TLine{"2024-03-01", "5", "S", "aaaa"});
    Lines[3100].Description = std::string(60, 'a') + "b";
    const TErrorList Errors = LoadLines(Lines);
    TPatternError Error;
    const std::optional<TPatternMatcher> Matcher = TPatternMatcher::Compile("(a+)+$", false, Error);
    ASSERT_TRUE(Matcher);
    for (const TSearchThreads& Threads : ThreadChoices) {
        const TDetailResult Got = SearchDetails(Errors, Everything, "", *Matcher, 100, Threads);
        ASSERT_TRUE(Got.TooComplexAt) << Threads.Count;
        EXPECT_EQ(*Got.TooComplexAt, 3100u);
    }
}

} // namespace
} // namespace vok
