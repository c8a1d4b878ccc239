// SPDX-License-Identifier: GPL-3.0-or-later
#include "query/keyword_finder.h"
#include "query/text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace vok {
namespace {

TEST(TKeywordFinder, FoldsAsciiCaseOnly) {
    struct TCase {
        std::string Keyword;
        std::string Text;
        bool Found;
    };
    const TCase Cases[] = {
        {"abc", "xABCx", true},
        {"abc", "xAbcx", true},
        {"ABC", "xabcx", true},
        {"abc", "ab", false},
        {"abc", "abc", true},
        {"abc", "xxab", false},
        {"two words", "the TWO WORDS here", true},
        {"two words", "two  words", false}, // the bytes between the words must be the same
        {"caf\xc3\xa9", "CAF\xc3\xa9", true},
        {"caf\xc3\xa9", "caf\xc3\x89", false}, // É is not é: no folding beyond ASCII
        {"\xc3\xa9", "\xc3\x89", false},
        {"[", "{", false}, // bytes next to the letters fold to nothing
        {"@", "`", false},
        {"a", "", false},
        {"", "", true},
        {"", "anything", true},
        {"aab", "aaab", true}, // a shift must not skip the overlapping start
        {"abab", "abaabab", true},
        {"x", std::string("\xff\0x", 3), true},
    };
    for (const TCase& Case : Cases) {
        EXPECT_EQ(TKeywordFinder(Case.Keyword).FoundIn(Case.Text), Case.Found)
            << '"' << Case.Keyword << "\" in \"" << Case.Text << '"';
    }
}

// Against the plain definition: upper-case both, then look for the one in the other.
TEST(TKeywordFinder, AgreesWithUpperCasedFindOnRandomTexts) {
    const std::string Alphabet = "aAbBcC \xc3\xa9[{";
    std::mt19937 Random(20240301);
    const auto RandomText = [&](std::size_t MaxLength) {
        std::string Text(std::uniform_int_distribution<std::size_t>(0, MaxLength)(Random), ' ');
        for (char& C : Text)
            C = Alphabet[std::uniform_int_distribution<std::size_t>(0,
                                                                    Alphabet.size() - 1)(Random)];
        return Text;
    };
    for (int Round = 0; Round < 20000; ++Round) {
        const std::string Keyword = RandomText(5);
        const std::string Text = RandomText(80);
        const bool Expected = AsciiUpper(Text).find(AsciiUpper(Keyword)) != std::string::npos;
        ASSERT_EQ(TKeywordFinder(Keyword).FoundIn(Text), Expected)
            << '"' << Keyword << "\" in \"" << Text << '"';
    }
}

// Where the first occurrence starts, in texts long enough for the wide block scan (a whole
// file's bytes are searched so) and with the keyword at every place near both ends.
TEST(TKeywordFinder, FindsTheFirstPlaceInLongTexts) {
    const std::string Alphabet = "aAbBcC \xc3\xa9\t";
    std::mt19937 Random(17);
    for (int Round = 0; Round < 3000; ++Round) {
        std::string Text(std::uniform_int_distribution<std::size_t>(100, 700)(Random), ' ');
        for (char& C : Text)
            C = Alphabet[std::uniform_int_distribution<std::size_t>(0,
                                                                    Alphabet.size() - 1)(Random)];
        const std::size_t Length = std::uniform_int_distribution<std::size_t>(1, 40)(Random);
        const std::size_t From =
            std::uniform_int_distribution<std::size_t>(0, Text.size() - Length)(Random);
        // Now and then the keyword is taken from the very start or end of the text.
        const std::size_t At = Round % 3 == 0 ? 0 : (Round % 3 == 1 ? Text.size() - Length : From);
        std::string Keyword = Text.substr(At, Length);
        if (Round % 2 == 0)
            Keyword = AsciiUpper(Keyword);
        const std::size_t Expected = AsciiUpper(Text).find(AsciiUpper(Keyword));
        ASSERT_EQ(TKeywordFinder(Keyword).Find(Text), Expected)
            << '"' << Keyword << "\" in a text of " << Text.size();
        // With a byte the text never holds added, it is found nowhere.
        const std::string Missing = Keyword + "\x01";
        ASSERT_EQ(TKeywordFinder(Missing).Find(Text), std::string::npos);
    }
}

} // namespace
} // namespace vok
