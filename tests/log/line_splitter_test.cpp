// SPDX-License-Identifier: GPL-3.0-or-later
// The loader's line splitting and column parsing against the rules written out the plain way:
// generated files whose tabs, line ends and code texts fall at every offset around the points
// where the parser changes its way of reading (16-, 32- and 64-byte steps, 8-byte codes).

#include "log/day_number.h"
#include "log/error_record.h"
#include "log/loader.h"
#include "log/numbers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace vok {
namespace {

// What a record's line comes to, read by the rules alone.
struct TPlainRecord {
    // The texts are copies, so a record stays usable after the bytes it was read from are gone.
    std::string Column1, DateText, TimeText, CodeText, Source, Description;
    std::int32_t Code = 0;
    bool Flag4 = false, Flag5 = false;
    std::int32_t DayNumber = 0;
};

// A byte up to 32 counts as blank, so tabs and control characters do too, and an empty line is
// blank. Without the cast, bytes above 127 would be negative where char is signed and would pass
// for blanks.
bool IsBlank(std::string_view Line) {
    for (const char C : Line)
        if (static_cast<unsigned char>(C) > 32)
            return false;
    return true;
}

// The answer tells whether the column is a flag at all, and Flag holds its value. The match is
// exact: "true" and "TRUEE" are refused, with Flag left false.
bool PlainFlag(std::string_view Column, bool& Flag) {
    Flag = Column == "TRUE";
    return Column == "TRUE" || Column == "FALSE";
}

// Six tabs are required. A line with five is refused, and tabs after the sixth belong to the
// description. When the answer is false, Rec may be half filled and must not be used.
bool PlainParse(std::string_view Line, TPlainRecord& Rec) {
    std::vector<std::string_view> Columns;
    std::size_t Begin = 0;
    for (int K = 0; K < 6; ++K) {
        const std::size_t Tab = Line.find('\t', Begin);
        if (Tab == std::string_view::npos)
            return false;
        Columns.push_back(Line.substr(Begin, Tab - Begin));
        Begin = Tab + 1;
    }
    Columns.push_back(Line.substr(Begin));
    Rec.Column1 = Columns[0];
    // The byte between date and time is skipped whatever it is: "2024-03-01 08:00:00" gives
    // "2024-03-01" and "08:00:00". A column shorter than 11 bytes has no time, and the size test
    // keeps substr(11) from throwing on it.
    Rec.DateText = Columns[1].substr(0, 10);
    Rec.TimeText = Columns[1].size() > 11 ? Columns[1].substr(11) : std::string_view{};
    Rec.CodeText = Columns[2];
    // The code and the day number come from the same functions that other code can call, so the
    // comparison shows whether the loader agrees with them.
    Rec.Code = StrToIntOrInvalid(Columns[2]);
    Rec.Source = Columns[5];
    Rec.Description = Columns[6];
    Rec.DayNumber = DateTextToDayNumber(Rec.DateText);
    return Rec.Code != InvalidNumber && Rec.DayNumber != InvalidNumber &&
           PlainFlag(Columns[3], Rec.Flag4) && PlainFlag(Columns[4], Rec.Flag5);
}

// The records of Bytes by the rules, or the number of the first bad line (0 when none).
std::vector<TPlainRecord> PlainLoad(std::string_view Bytes, std::uint64_t& BadLine) {
    BadLine = 0;
    // The cut comes before any splitting, so a line that holds the Ctrl-Z is judged by what stands
    // in front of it, like a last line without an end.
    if (const std::size_t Z = Bytes.find('\x1a'); Z != std::string_view::npos)
        Bytes = Bytes.substr(0, Z);
    std::vector<TPlainRecord> Records;
    std::uint64_t Number = 0;
    std::size_t Start = 0;
    // A line end at the very end of the file starts no further line: "a\n" is one line.
    while (Start < Bytes.size()) {
        std::size_t End = Bytes.find_first_of("\r\n", Start);
        if (End == std::string_view::npos)
            End = Bytes.size();
        const std::string_view Line = Bytes.substr(Start, End - Start);
        // Blank lines are counted although they give no record, so BadLine is the line's place in
        // the file.
        ++Number;
        if (!IsBlank(Line)) {
            TPlainRecord Rec;
            if (!PlainParse(Line, Rec)) {
                BadLine = Number;
                // One bad line refuses the whole file, including the good records before it.
                return {};
            }
            Records.push_back(Rec);
        }
        Start = End + 1;
        if (End < Bytes.size() && Bytes[End] == '\r' && Start < Bytes.size() &&
            Bytes[Start] == '\n')
            ++Start;
    }
    return Records;
}

// Code texts around the fast reader's edges: 1 to 8 plain digits, 9 digits, signs, radix
// prefixes, bytes just outside '0'..'9', blanks.
const std::vector<std::string> CodeTexts = {
    "0",       "7",        "00",       "144",      "4040",      "99999",      "123456",
    "1234567", "12345678", "99999999", "00000000", "123456789", "2147483647", "2147483648",
    "-5",      "+5",       " 12",      "12 ",      "1/",        ":1",         "1:",
    "/1",      "0x1F",     "0X1f",     "$FF",      "%101",      "&17",        "1a",
    "A",       "",         "-99999",   "1\xb0",    "\xb1",      "0000001",    "9",
};

// Generate relies on the order and the count: the first four must stay good flags, and its upper
// index 9 is the last entry here. The repeated good flags let some lines through when bad ones are
// mixed in.
const std::vector<std::string> Flags = {"TRUE",  "FALSE", "TRUE", "FALSE", "FALSX",
                                        "TRUEE", "FALS",  "TRU",  "true",  ""};

// The result can be empty, and never holds a line end or a Ctrl-Z, so it cannot split a line or
// end the file. Tabs are asked for only in the description, where they do not shift a column.
std::string Text(std::mt19937& Random, std::size_t MaxLength, bool Tabs) {
    std::string Out(std::uniform_int_distribution<std::size_t>(0, MaxLength)(Random), 'x');
    for (char& C : Out) {
        const int Pick = std::uniform_int_distribution<int>(0, 19)(Random);
        C = Pick == 0 && Tabs ? '\t' : Pick == 1 ? ' ' : static_cast<char>('a' + Pick);
    }
    return Out;
}

// A file of Lines lines; with Valid, every flag and code is a good one.
std::string Generate(std::mt19937& Random, int Lines, bool Valid) {
    static const char* const Ends[] = {"\n", "\r\n", "\r"};
    std::string Bytes;
    for (int L = 0; L < Lines; ++L) {
        const int Kind = std::uniform_int_distribution<int>(0, 29)(Random);
        if (Kind == 0) {
            // A blank line of up to 72 bytes, long enough to cross a 64-byte step. Its tab and
            // \x01 must not make it look like a malformed record.
            Bytes += std::string(std::uniform_int_distribution<std::size_t>(0, 70)(Random), ' ');
            Bytes += "\t\x01";
        } else {
            // The first twelve code texts, "0" to "123456789", are plain digits that fit 32 bits.
            // A new text put among them must be valid as well.
            const std::string& Code =
                Valid ? CodeTexts[std::uniform_int_distribution<std::size_t>(0, 11)(Random)]
                      : CodeTexts[std::uniform_int_distribution<std::size_t>(0, CodeTexts.size() -
                                                                                    1)(Random)];
            const std::string& Flag4 =
                Flags[std::uniform_int_distribution<std::size_t>(0, Valid ? 3 : 9)(Random)];
            const std::string& Flag5 =
                Flags[std::uniform_int_distribution<std::size_t>(0, Valid ? 3 : 9)(Random)];
            const int Day = std::uniform_int_distribution<int>(1, 28)(Random);
            std::string Stamp = "2024-03-" + std::string(Day < 10 ? "0" : "") + std::to_string(Day);
            // Replacing zero characters at 0 puts a space in front, so 0 to 14 characters of time
            // follow the date. With none the column is 11 bytes long and the time is empty.
            Stamp += Text(Random, 14, false).replace(0, 0, " ");
            Bytes += Text(Random, 40, false) + "\t" + Stamp + "\t" + Code + "\t" + Flag4 + "\t" +
                     Flag5 + "\t" + Text(Random, 30, false) + "\t" + Text(Random, 90, true);
        }
        Bytes += Ends[std::uniform_int_distribution<int>(0, 2)(Random)];
    }
    return Bytes;
}

// A failed ASSERT leaves only this function and the caller's loop goes on, so What has to identify
// the input.
void ExpectSameAsPlain(const std::string& Bytes, const std::string& What) {
    std::uint64_t BadLine = 0;
    const std::vector<TPlainRecord> Plain = PlainLoad(Bytes, BadLine);
    TErrorList Errors;
    std::string ErrMsg;
    const bool Loaded = LoadErrorsBytes(Bytes, "F.log", Errors, ErrMsg);
    if (BadLine != 0) {
        ASSERT_FALSE(Loaded) << What;
        // The comparison stops at the first colon, just after the line number; the quoted text of
        // the line is not checked.
        EXPECT_EQ(ErrMsg.substr(0, ErrMsg.find(':')),
                  "Improperly formatted ERRORS file, or file corrupted!\r\nLine " +
                      std::to_string(BadLine))
            << What;
        return;
    }
    // A file without a bad line but also without a record, such as one of blank lines only, is
    // expected to be reported as not loaded.
    ASSERT_EQ(Loaded, !Plain.empty()) << What << ": " << ErrMsg;
    ASSERT_EQ(Errors.size(), Plain.size()) << What;
    for (std::size_t I = 0; I < Plain.size(); ++I) {
        const TErrorRec Rec = Errors[I];
        const TPlainRecord& Want = Plain[I];
        ASSERT_EQ(Rec.Column1, Want.Column1) << What << ", record " << I;
        ASSERT_EQ(Rec.DateText, Want.DateText) << What << ", record " << I;
        ASSERT_EQ(Rec.TimeText, Want.TimeText) << What << ", record " << I;
        ASSERT_EQ(Rec.CodeText, Want.CodeText) << What << ", record " << I;
        ASSERT_EQ(Rec.Code, Want.Code) << What << ", record " << I;
        ASSERT_EQ(Rec.Flag4, Want.Flag4) << What << ", record " << I;
        ASSERT_EQ(Rec.Flag5, Want.Flag5) << What << ", record " << I;
        ASSERT_EQ(Rec.Source, Want.Source) << What << ", record " << I;
        ASSERT_EQ(Rec.Description, Want.Description) << What << ", record " << I;
        ASSERT_EQ(Rec.DayNumber, Want.DayNumber) << What << ", record " << I;
    }
}

TEST(LineSplitting, ValidFilesReadAsTheRulesSay) {
    // The fixed seed repeats the same files from run to run, but another standard library may draw
    // different ones, since the distributions' results are not standardised.
    std::mt19937 Random(20261216);
    for (int Round = 0; Round < 200; ++Round)
        ExpectSameAsPlain(Generate(Random, 1 + Round % 50, true), "round " + std::to_string(Round));
}

TEST(LineSplitting, TheFirstBadLineIsFoundWhereverItFalls) {
    std::mt19937 Random(7);
    int Refused = 0;
    for (int Round = 0; Round < 400; ++Round) {
        const std::string Bytes = Generate(Random, 1 + Round % 40, false);
        std::uint64_t BadLine = 0;
        // This extra reading only counts the refused files, so that the check after the loop can
        // tell whether the generator still makes bad ones.
        PlainLoad(Bytes, BadLine);
        Refused += BadLine != 0;
        ExpectSameAsPlain(Bytes, "round " + std::to_string(Round));
    }
    EXPECT_GT(Refused, 100); // the bad texts did turn up
}

// Each code text alone, in a line long enough for the eight-byte reader and in the shortest
// line that still holds the record, so that both ways of reading a code are taken.
TEST(LineSplitting, CodeTextsReadAsTheGeneralReaderReadsThem) {
    for (const std::string& Code : CodeTexts) {
        for (const std::string& Tail : {std::string("\tTRUE\tFALSE\tAxis1\tsome description"),
                                        std::string("\tTRUE\tTRUE\t\t")}) {
            ExpectSameAsPlain("C\t2024-03-01 08:00:00\t" + Code + Tail, "code [" + Code + "]");
            // The first column is empty and the date stands alone, so the time is empty too. With
            // the short tail and a one-digit code the line is 25 bytes.
            ExpectSameAsPlain("\t2024-03-01\t" + Code + Tail, "code [" + Code + "]");
        }
    }
}

// Tabs, a CR and a Ctrl-Z moved across the first 80 bytes of a line.
TEST(LineSplitting, SeparatorsAtEveryOffsetOfTheFirstBytes) {
    const std::string Record = "C\t2024-03-01 08:00:00\t1001\tTRUE\tFALSE\tAxis1\tdescription";
    for (std::size_t Lead = 0; Lead < 80; ++Lead) {
        const std::string Column1(Lead, 'c');
        // Lead bytes replace the "C", so the first tab sits at offset Lead and the later ones move
        // along with it.
        const std::string Line = Column1 + Record.substr(1);
        ExpectSameAsPlain(Line + "\n" + Line + "\n" + Line, "lead " + std::to_string(Lead));
        // Steps of three still reach each place in the record, because the record itself moves by
        // one byte with each Lead.
        for (std::size_t At = 0; At < Line.size(); At += 3) {
            for (const char Separator : {'\r', '\x1a', '\t'}) {
                std::string Bent = Line;
                Bent.insert(At, 1, Separator);
                // The bent line stands first and last, so it is also met without a line end
                // whenever its first copy is accepted and does not end the file.
                ExpectSameAsPlain(Bent + "\r\n" + Line + "\n" + Bent,
                                  "lead " + std::to_string(Lead) + ", byte " +
                                      std::to_string(static_cast<int>(Separator)) + " at " +
                                      std::to_string(At));
            }
        }
    }
}

} // namespace
} // namespace vok
