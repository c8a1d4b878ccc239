// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One ERRORS line: seven tab-separated columns.

#include <cstdint>
#include <string_view>

namespace vok {

// One parsed ERRORS line. The texts are views into the bytes the record was parsed from (the line
// handed to ParseErrorLine, or the loaded file's bytes held by a TErrorList), byte for byte as
// written, and live as long as those bytes.
struct TErrorRec {
    std::string_view Column1;
    std::string_view DateText;    // the first 10 bytes of column 2 (all of it when shorter)
    std::string_view TimeText;    // column 2 from its 12th byte on; empty when shorter
    std::string_view CodeText;    // column 3 as written
    std::int32_t Code = 0;        // StrToIntOrInvalid(CodeText)
    bool Flag4 = false;           // column 4 is "TRUE" (else it is "FALSE")
    bool Flag5 = false;           // column 5 likewise
    std::string_view Source;      // column 6
    std::string_view Description; // everything after the sixth tab, later tabs included
    std::int32_t DayNumber = 0;   // DateTextToDayNumber(DateText)
};

// Parses one line, given without its line end and untrimmed. True when the line is a valid ERRORS
// line; Rec then holds it, with views into Line. Rec is reset first whatever the result.
bool ParseErrorLine(std::string_view Line, TErrorRec& Rec) noexcept;

} // namespace vok
