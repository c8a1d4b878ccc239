// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/day_number.h"
#include "log/error_record.h"
#include "log/numbers.h"

#include <gtest/gtest.h>

#include <string>

namespace vok {
namespace {

// The seven columns joined by tabs.
std::string Line(const std::string& Timestamp, const std::string& Code,
                 const std::string& Flag4 = "TRUE", const std::string& Flag5 = "FALSE",
                 const std::string& Description = "Following error",
                 const std::string& Source = "Axis1", const std::string& Column1 = "C1") {
    // The parameters don't follow the column order: Description comes before Source, and Column1
    // is last. Arguments go in unescaped, so a tab inside one adds a tab to the line.
    return Column1 + "\t" + Timestamp + "\t" + Code + "\t" + Flag4 + "\t" + Flag5 + "\t" + Source +
           "\t" + Description;
}

TEST(ParseErrorLine, FillsEveryField) {
    // The tab inside the description is the line's seventh. Only the first six separate columns,
    // so the last column keeps the rest of the line, tabs included.
    const std::string Text = Line("2024-03-01 08:15:30.123", "1001", "TRUE", "FALSE",
                                  "Servo alarm\twith tab", "Axis3", " lead");
    TErrorRec Rec;
    ASSERT_TRUE(ParseErrorLine(Text, Rec));
    EXPECT_EQ(Rec.Column1, " lead");
    EXPECT_EQ(Rec.DateText, "2024-03-01");
    EXPECT_EQ(Rec.TimeText, "08:15:30.123");
    EXPECT_EQ(Rec.CodeText, "1001");
    EXPECT_EQ(Rec.Code, 1001);
    EXPECT_TRUE(Rec.Flag4);
    EXPECT_FALSE(Rec.Flag5);
    EXPECT_EQ(Rec.Source, "Axis3");
    EXPECT_EQ(Rec.Description, "Servo alarm\twith tab");
    EXPECT_EQ(Rec.DayNumber, 2460371);
}

struct LineCase {
    const char* Name;
    std::string Text;
    bool Valid;
};

class ParseErrorLineValidity : public ::testing::TestWithParam<LineCase> {};

// The returned verdict is checked for every row, the fields only for accepted lines, since a
// refused line leaves a reset record.
TEST_P(ParseErrorLineValidity, AcceptsOrRefuses) {
    TErrorRec Rec;
    EXPECT_EQ(ParseErrorLine(GetParam().Text, Rec), GetParam().Valid) << GetParam().Name;
    if (GetParam().Valid) {
        EXPECT_NE(Rec.Code, InvalidNumber);
        EXPECT_NE(Rec.DayNumber, InvalidNumber);
        // The shortest date accepted has a one-digit day, as in "2024-01-5", which is 9 bytes.
        EXPECT_GE(Rec.DateText.size(), 9u);
    }
}

// A line needs at least six tabs; further ones belong to the description. Column 2 may end after
// the date, even with a trailing blank. The day only has to be 1 to 31, so 31 April passes. A code
// may have a blank before it but not after, may be hexadecimal (0x3E9 is 1001), and must fit 32
// bits, which 4294967296, 2 to the power 32, doesn't. Flags must be exactly TRUE or FALSE, in
// capitals and without blanks.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseErrorLineValidity,
    ::testing::Values(
        LineCase{"six tabs, empty description",
                 Line("2024-03-01 08:00:00", "7", "TRUE", "TRUE", ""), true},
        LineCase{"eight tabs", Line("2024-03-01 08:00:00", "7", "TRUE", "TRUE", "a\tb\tc"), true},
        LineCase{"five tabs", "C1\t2024-03-01 08:00:00\t7\tTRUE\tTRUE\tAxis1", false},
        LineCase{"no tab at all", "just some text", false}, LineCase{"empty line", "", false},
        LineCase{"column 2 of 10 bytes", Line("2024-03-01", "7"), true},
        LineCase{"column 2 of 11 bytes", Line("2024-03-01 ", "7"), true},
        LineCase{"other separators", Line("2024/01/15 08:00:00", "7"), true},
        LineCase{"one-digit month", Line("2024-1-15 08:00:00", "7"), false},
        LineCase{"9-byte date", Line("2024-01-5", "7"), true},
        LineCase{"month 00", Line("2024-00-15", "7"), false},
        LineCase{"month 13", Line("2024-13-15", "7"), false},
        LineCase{"day 00", Line("2024-01-00", "7"), false},
        LineCase{"day 32", Line("2024-01-32", "7"), false},
        LineCase{"day 31 of April", Line("2024-04-31", "7"), true},
        LineCase{"code with a leading blank", Line("2024-03-01", " 1001"), true},
        LineCase{"code with a trailing blank", Line("2024-03-01", "1001 "), false},
        LineCase{"code -99999", Line("2024-03-01", "-99999"), false},
        LineCase{"hex code", Line("2024-03-01", "0x3E9"), true},
        LineCase{"code too large for 32 bits", Line("2024-03-01", "4294967296"), false},
        LineCase{"empty code", Line("2024-03-01", ""), false},
        LineCase{"flag 4 lower case", Line("2024-03-01", "7", "true"), false},
        LineCase{"flag 4 mixed case", Line("2024-03-01", "7", "True"), false},
        LineCase{"flag 4 with a blank", Line("2024-03-01", "7", " TRUE"), false},
        LineCase{"flag 4 trailing blank", Line("2024-03-01", "7", "TRUE "), false},
        LineCase{"flag 5 empty", Line("2024-03-01", "7", "TRUE", ""), false},
        LineCase{"flag 5 FALSE", Line("2024-03-01", "7", "FALSE", "FALSE"), true},
        LineCase{"empty timestamp", Line("", "7"), false}));

TEST(ParseErrorLine, KeepsBlanksAtBothEndsOfTheLine) {
    const std::string Text = "  C1\t2024-03-01\t7\tTRUE\tFALSE\tS\tdesc  ";
    TErrorRec Rec;
    ASSERT_TRUE(ParseErrorLine(Text, Rec));
    EXPECT_EQ(Rec.Column1, "  C1");
    EXPECT_EQ(Rec.Description, "desc  ");
    // Column 2 is just the 10-byte date, so the time is empty and the line is still valid.
    EXPECT_EQ(Rec.TimeText, "");
    EXPECT_EQ(Rec.CodeText, "7");
}

// One record is used for both calls on purpose: the first fills it, so the checks after the second
// prove that a failed parse clears old values instead of leaving code 1001 behind.
TEST(ParseErrorLine, ResetsTheRecordWhenTheLineIsInvalid) {
    const std::string Valid = Line("2024-03-01 08:00:00", "1001");
    TErrorRec Rec;
    ASSERT_TRUE(ParseErrorLine(Valid, Rec));
    EXPECT_FALSE(ParseErrorLine("no tabs", Rec));
    EXPECT_TRUE(Rec.CodeText.empty());
    // The reset value is 0, not InvalidNumber, so a caller has to go by the return value to tell a
    // failure.
    EXPECT_EQ(Rec.Code, 0);
    EXPECT_EQ(Rec.DayNumber, 0);
    EXPECT_FALSE(Rec.Flag4);
}

TEST(ParseErrorLine, TakesBinaryBytesAsTheyStand) {
    // The explicit length is needed because the text starts with a NUL, where construction from a
    // plain literal would stop. The bytes 0xff and 0xfe never occur in valid UTF-8, so this also
    // shows that the parser doesn't check the encoding.
    const std::string Description("\0\xff\xfe bad \xc3(", 9);
    const std::string Text = Line("2024-03-01 08:00:00", "5", "TRUE", "TRUE", Description);
    TErrorRec Rec;
    ASSERT_TRUE(ParseErrorLine(Text, Rec));
    EXPECT_EQ(Rec.Description, Description);
}

} // namespace
} // namespace vok
