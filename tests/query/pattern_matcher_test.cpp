// SPDX-License-Identifier: GPL-3.0-or-later
#include "query/pattern_matcher.h"
#include "query/pattern_texts.h"

#include "test_log.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vok {
namespace {

TPatternMatcher CompileOrFail(const std::string& Pattern, bool CaseSensitive = false) {
    TPatternError Error;
    std::optional<TPatternMatcher> Matcher =
        TPatternMatcher::Compile(Pattern, CaseSensitive, Error);
    if (!Matcher)
        throw std::runtime_error(Pattern + ": " + Error.Reason);
    return std::move(*Matcher);
}

TMatchOutcome MatchOf(const std::string& Pattern, const std::string& Text,
                      bool CaseSensitive = false) {
    const TPatternMatcher Matcher = CompileOrFail(Pattern, CaseSensitive);
    TPatternScratch Scratch(Matcher);
    return Matcher.Match(Text, Scratch);
}

TEST(TPatternMatcher, MatchesBytesFoldingAsciiLettersOnly) {
    struct TCase {
        std::string Pattern;
        std::string Text;
        bool CaseSensitive;
        bool Matches;
    };
    const TCase Cases[] = {
        {"axis [0-9]+ .*error", "Axis 12 following ERROR exceeded", false, true},
        {"axis [0-9]+ .*error", "Axis 12 following ERROR exceeded", true, false},
        {"Axis [0-9]+ .*ERROR", "Axis 12 following ERROR exceeded", true, true},
        {"^servo", "Servo alarm", false, true},
        {"^alarm", "Servo alarm", false, false},
        {"alarm$", "Servo alarm", false, true},
        {"timeout|overload", "IO module overload", false, true},
        {"slave 1[0-9] ", "EtherCAT slave 17 lost", false, true},
        {"slave 1[0-9] ", "EtherCAT slave 7 lost", false, false},
        {"[A-Z]{3}", "abc", false, true}, // a class of capitals folds as its letters do
        {"\\bOP\\b", "SAFEOP", false, false},
        // Beyond ASCII nothing changes case: neither É against é nor the Latin-1 bytes.
        {"temp\xc3\xa9rature", "TEMP\xc3\xa9RATURE", false, true},
        {"TEMP\xc3\x89RATURE", "temp\xc3\xa9rature", false, false},
        {"\\xc9", "\xe9", false, false},
        {"\\xe9", "\xe9", false, true},
        // Invalid UTF-8 in the text is just bytes: matched around and by the dot.
        {"a.b",
         "a\xff"
         "b",
         false, true},
        {"a..b",
         "a\xc3\x28"
         "b",
         false, true},
        {"\\xff+", "x\xff\xff", false, true},
        {"\\w", "\xc3\xa9", false, false}, // \w is ASCII only
        {"nul\\x00byte", std::string("nul\0byte", 8), false, true},
        {"", "anything", false, true},
    };
    for (const TCase& Case : Cases) {
        EXPECT_EQ(MatchOf(Case.Pattern, Case.Text, Case.CaseSensitive),
                  Case.Matches ? TMatchOutcome::Match : TMatchOutcome::NoMatch)
            << '"' << Case.Pattern << "\" on \"" << Case.Text << '"';
    }
}

TEST(TPatternMatcher, RefusesWhatDoesNotCompileWithWhereAndWhy) {
    struct TCase {
        std::string Pattern;
        std::string Message;
    };
    const TCase Cases[] = {
        {"a(b", "Invalid pattern \"a(b\": missing closing parenthesis at the end of the pattern."},
        {"a)b", "Invalid pattern \"a)b\": unmatched closing parenthesis at character 2."},
        {"x[a-", "Invalid pattern \"x[a-\": missing terminating ] for character class at the end "
                 "of the pattern."},
        {"*a", "Invalid pattern \"*a\": quantifier does not follow a repeatable item at "
               "character 1."},
        // Characters, not bytes, are counted: "é" is one.
        {"\xc3\xa9\xc3\xa9)", "Invalid pattern \"\xc3\xa9\xc3\xa9)\": unmatched closing "
                              "parenthesis at character 3."},
        // UTF-8 and Unicode properties cannot be switched on from inside the pattern.
        {"(*UTF)abc", "Invalid pattern \"(*UTF)abc\": using UTF is disabled by the application "
                      "at character 7."},
        {"(*UCP)abc", "Invalid pattern \"(*UCP)abc\": using UCP is disabled by the application "
                      "at character 7."},
        // Nor can the pattern choose how it is run: without machine code, the first-character
        // search, the anchor of a leading ".*" or possessive repeats, the work budget no longer
        // holds (and a match without machine code ended in "bad JIT option").
        {"(*NO_JIT)(a+)+c", "Invalid pattern \"(*NO_JIT)(a+)+c\": (*NO_JIT) is disabled by the "
                            "application at character 10."},
        {"(*LIMIT_MATCH=10)(*NO_START_OPT)e.d",
         "Invalid pattern \"(*LIMIT_MATCH=10)(*NO_START_OPT)e.d\": (*NO_START_OPT) is disabled "
         "by the application at character 33."},
        {"(*NO_DOTSTAR_ANCHOR).*x", "Invalid pattern \"(*NO_DOTSTAR_ANCHOR).*x\": "
                                    "(*NO_DOTSTAR_ANCHOR) is disabled by the application at "
                                    "character 21."},
        {"(*CRLF)(*NO_AUTO_POSSESS)", "Invalid pattern \"(*CRLF)(*NO_AUTO_POSSESS)\": "
                                      "(*NO_AUTO_POSSESS) is disabled by the application at the "
                                      "end of the pattern."},
    };
    for (const TCase& Case : Cases) {
        TPatternError Error;
        EXPECT_FALSE(TPatternMatcher::Compile(Case.Pattern, false, Error)) << Case.Pattern;
        EXPECT_EQ(PatternErrorText(Case.Pattern, Error), Case.Message);
    }
}

// Start-of-pattern items that only lower the work budget or name the line ends leave the search
// as it was: they compile and match.
TEST(TPatternMatcher, TakesStartItemsThatKeepTheEngineAsItIs) {
    for (const std::string Pattern :
         {"(*LIMIT_MATCH=100000)e.d", "(*LIMIT_HEAP=1000)e.d", "(*CRLF)(*NOTEMPTY)e.d"}) {
        SCOPED_TRACE(Pattern);
        const TPatternMatcher Matcher = CompileOrFail(Pattern);
        TPatternScratch Scratch(Matcher);
        EXPECT_EQ(Matcher.Match("xx eTd yy", Scratch), TMatchOutcome::Match);
        EXPECT_EQ(Matcher.Match("xx e d", Scratch), TMatchOutcome::Match);
        EXPECT_EQ(Matcher.Match("ed de", Scratch), TMatchOutcome::NoMatch);
    }
}

// Nested repetition on a long run of a's that does not end the text: every way of sharing the
// run between the repeats is tried, which doubles with every a. The budget stops it.
TEST(TPatternMatcher, StopsExponentialWorkAsTooComplex) {
    const std::string Run = std::string(5000, 'a') + "b";
    for (const char* Pattern : {"(a+)+$", "(a|aa)+$", "(a*)*$", "^(a|a?)+$", "(a+a+)+c?$"}) {
        for (const bool CaseSensitive : {false, true}) {
            EXPECT_EQ(MatchOf(Pattern, Run, CaseSensitive), TMatchOutcome::TooComplex) << Pattern;
            EXPECT_EQ(MatchOf(Pattern, std::string(40, 'a') + "b", CaseSensitive),
                      TMatchOutcome::TooComplex)
                << Pattern;
        }
    }
    // The same patterns on short texts are answered.
    EXPECT_EQ(MatchOf("(a+)+$", "aaaa"), TMatchOutcome::Match);
    EXPECT_EQ(MatchOf("(a+)+$", "aaab"), TMatchOutcome::NoMatch);
}

// A long description with a pattern that backtracks a lot but not without end is answered.
TEST(TPatternMatcher, AnswersLongTextsWithinTheirBudget) {
    std::string Text;
    for (int I = 0; I < 2000; ++I)
        Text += "axis 12 following ";
    EXPECT_EQ(MatchOf("axis [0-9]+ .*error", Text), TMatchOutcome::NoMatch);
    EXPECT_EQ(MatchOf("axis [0-9]+ .*error", Text + "error"), TMatchOutcome::Match);
}

TEST(TPatternMatcher, SharedByThreadsEachWithItsOwnScratch) {
    const TPatternMatcher Matcher = CompileOrFail("slave 1[0-9] ");
    std::vector<int> Found(4, 0);
    std::vector<std::thread> Threads;
    for (std::size_t T = 0; T < Found.size(); ++T) {
        Threads.emplace_back([&, T] {
            TPatternScratch Scratch(Matcher);
            for (int I = 0; I < 2000; ++I) {
                const std::string Text = "slave " + std::to_string(I % 30) + " lost";
                Found[T] += Matcher.Match(Text, Scratch) == TMatchOutcome::Match;
            }
        });
    }
    for (std::thread& Thread : Threads)
        Thread.join();
    EXPECT_EQ(Found, std::vector<int>(4, 2000 / 30 * 10 + 10));
}

TEST(PatternTooComplexText, NamesThePatternAndTheRecord) {
    const TErrorList Errors = test::LoadLines({{"2024-03-01", "17"}, {"2024-03-02", "0x1F"}});
    EXPECT_EQ(PatternTooComplexText("(a+)+$", Errors, 1),
              "Pattern \"(a+)+$\" is too complex: matching it against record 2 (2024-03-02 "
              "10:00:00, code 0x1F) took more work than allowed, so nothing was listed. Nested "
              "repetition such as \"(a+)+\" can take time that doubles with every character; "
              "write the pattern without it.");
}

} // namespace
} // namespace vok
