// SPDX-License-Identifier: GPL-3.0-or-later
// A record too long to copy is held once by the streamed summary: the tally takes over the line
// it lies in rather than copying its texts, and lets the line go when a later record replaces it.
#include "log/summary_tally.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>

namespace vok::detail {
namespace {

std::string Line(const std::string& Code, const std::string& Source,
                 const std::string& Description) {
    return "7\t2024-03-01 08:00:00.000\t" + Code + "\tTRUE\tFALSE\t" + Source + "\t" + Description;
}

// Parses the lines of Buffer (LF-separated) into a fresh part.
void Parse(const TLineBuffer& Buffer, TSummaryPart& Part) {
    Part.FromDay = std::numeric_limits<std::int32_t>::min();
    Part.ToDay = std::numeric_limits<std::int32_t>::max();
    Part.Clear();
    std::string_view Rest = Buffer.View();
    while (!Rest.empty()) {
        const std::size_t End = std::min(Rest.find('\n'), Rest.size());
        TErrorRec Rec;
        EXPECT_TRUE(ParseErrorLine(Rest.substr(0, End), Rec));
        Part.Record(Rest.substr(0, End), Rec);
        Rest.remove_prefix(std::min(End + 1, Rest.size()));
    }
}

bool Inside(std::string_view Text, const char* Begin, std::size_t Size) {
    const std::less_equal<const char*> NotAfter;
    return NotAfter(Begin, Text.data()) && NotAfter(Text.data() + Text.size(), Begin + Size);
}

TEST(SummaryTally, TakesOverALongLineInsteadOfCopyingItsTexts) {
    const std::string Description(TLineBuffer::LongLineBytes + 12345, 'x');
    const std::string Text = Line("1105", "Motion", Description);
    TLineBuffer Straddle(std::uint64_t{1} << 30);
    Straddle.Append(Text.data(), Text.size());
    const char* const Begin = Straddle.data();
    const std::size_t Size = Straddle.size();

    TSummaryPart Part;
    Parse(Straddle, Part);
    TSummaryTally Tally;
    Tally.Join(Part, Straddle);

    ASSERT_EQ(Tally.Description.size(), 1u);
    EXPECT_TRUE(Straddle.empty()) << "the line was left to be let go";
    const std::string_view Kept = Tally.Description[0].View();
    EXPECT_TRUE(Inside(Kept, Begin, Size)) << "the description was copied";
    EXPECT_TRUE(Kept == Description);
    EXPECT_EQ(Tally.Source[0].View(), "Motion");
    EXPECT_EQ(Tally.Texts[0], "1105");
    EXPECT_EQ(Tally.FirstDate, "2024-03-01");

    // A later record of the group replaces the long one; the tally keeps that one's own copy.
    const std::string Later = Line("1105", "IO", "short") + "\n" + Line("305", "IO", "other");
    TLineBuffer Body;
    Body.Append(Later.data(), Later.size());
    Parse(Body, Part);
    TLineBuffer NoStraddle;
    Tally.Join(Part, NoStraddle);
    EXPECT_EQ(Tally.Count[0], 2);
    EXPECT_EQ(Tally.Description[0].View(), "short");
    EXPECT_FALSE(Inside(Tally.Description[0].View(), Body.data(), Body.size()));
    EXPECT_EQ(Tally.Description[1].View(), "other");
    Body.Release();
    EXPECT_EQ(Tally.Description[0].View(), "short");
}

TEST(SummaryTally, CopiesFromALineOfOrdinaryLength) {
    const std::string Text = Line("1105", "Motion", std::string(1000, 'y'));
    TLineBuffer Straddle;
    Straddle.Append(Text.data(), Text.size());
    TSummaryPart Part;
    Parse(Straddle, Part);
    TSummaryTally Tally;
    Tally.Join(Part, Straddle);
    EXPECT_EQ(Straddle.View(), Text) << "an ordinary line stays where it is";
    EXPECT_FALSE(Inside(Tally.Description[0].View(), Straddle.data(), Straddle.size()));
    Straddle.Release();
    EXPECT_EQ(Tally.Description[0].View(), std::string(1000, 'y'));
}

} // namespace
} // namespace vok::detail
