// SPDX-License-Identifier: GPL-3.0-or-later
// ParseErrorLine: what a valid line must give, and that a line parses the same way twice.
#include "fuzz_check.h"
#include "log/day_number.h"
#include "log/error_record.h"
#include "log/numbers.h"

#include <cstdint>
#include <string>
#include <string_view>

// Treats the fuzzer's bytes as one line, parses it and holds the resulting record against the line
// itself. A line with fewer than six tabs must be refused, and any other refusal is accepted
// without further checks. For an accepted line the numbers must agree with their texts, the
// columns must join up to the input again, and a copy at another address must give equal fields.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    const std::string Line(reinterpret_cast<const char*>(Data), Size);
    vok::TErrorRec Rec;
    const bool Valid = vok::ParseErrorLine(Line, Rec);

    std::size_t Tabs = 0;
    for (const char C : Line)
        Tabs += C == '\t';
    if (Tabs < 6) {
        FUZZ_CHECK(!Valid);
        return 0;
    }
    if (!Valid)
        return 0;

    FUZZ_CHECK(Rec.Code != vok::InvalidNumber && Rec.Code == vok::StrToIntOrInvalid(Rec.CodeText));
    FUZZ_CHECK(Rec.DayNumber != vok::InvalidNumber &&
               Rec.DayNumber == vok::DateTextToDayNumber(Rec.DateText));
    // Nine bytes is the least that leaves a digit for the day, which starts at index 8, as in
    // "2024-01-5".
    FUZZ_CHECK(Rec.DateText.size() >= 9 && Rec.DateText.size() <= 10);
    // The columns put back together are the line, except the byte between date and time.
    std::string Column2(Rec.DateText);
    // The separator is not kept in the record, so it is fetched from the byte before TimeText.
    // This needs TimeText to be a view into Line.
    if (!Rec.TimeText.empty())
        Column2 += Line.substr(static_cast<std::size_t>(Rec.TimeText.data() - Line.data()) - 1, 1);
    Column2 += Rec.TimeText;
    const std::string Rebuilt = std::string(Rec.Column1) + "\t" + Column2 + "\t" +
                                std::string(Rec.CodeText) + "\t" + (Rec.Flag4 ? "TRUE" : "FALSE") +
                                "\t" + (Rec.Flag5 ? "TRUE" : "FALSE") + "\t" +
                                std::string(Rec.Source) + "\t" + std::string(Rec.Description);
    // A second column of 11 bytes, such as a ten-byte date and a blank, has a separator but no
    // time. Rebuilt is then one byte short, so only the part up to the end of the date is
    // compared.
    if (Rec.TimeText.empty() && Rebuilt.size() + 1 == Line.size())
        FUZZ_CHECK(Line.compare(0, Rec.Column1.size() + 1 + Rec.DateText.size(), Rebuilt, 0,
                                Rec.Column1.size() + 1 + Rec.DateText.size()) == 0);
    else
        FUZZ_CHECK(Rebuilt == Line);

    // A copy parses to the same fields.
    const std::string Copy = Line;
    vok::TErrorRec Again;
    FUZZ_CHECK(vok::ParseErrorLine(Copy, Again));
    FUZZ_CHECK(Again.Column1 == Rec.Column1 && Again.DateText == Rec.DateText &&
               Again.TimeText == Rec.TimeText && Again.CodeText == Rec.CodeText &&
               Again.Code == Rec.Code && Again.Flag4 == Rec.Flag4 && Again.Flag5 == Rec.Flag5 &&
               Again.Source == Rec.Source && Again.Description == Rec.Description &&
               Again.DayNumber == Rec.DayNumber);
    return 0;
}
