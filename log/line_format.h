// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The column rules of an ERRORS line, once the six column tabs are known. Shared by
// ParseErrorLine and the loader, whose scanner finds the tabs while it looks for line ends.

#include "day_number.h"
#include "error_record.h"
#include "numbers.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace vok::detail {

inline constexpr std::size_t ColumnTabs = 6;

// Column 4 and 5 must be exactly "TRUE" or "FALSE", byte for byte. The flags fall either way at
// random, so the test is made without a branch on which word it is. The column must be followed
// by at least one more byte of the line (its tab), which a four-byte column's test reads.
inline bool ReadFlag(std::string_view Column, bool& Flag) noexcept {
    if (Column.size() != 4 && Column.size() != 5)
        return false;
    std::uint32_t Head;
    std::uint32_t True;
    std::uint32_t Fals;
    std::memcpy(&Head, Column.data(), 4);
    std::memcpy(&True, "TRUE", 4);
    std::memcpy(&Fals, "FALS", 4);
    const bool Five = Column.size() == 5;
    const bool IsTrue = !Five & (Head == True);
    const bool IsFalse = Five & (Head == Fals) & (Column.data()[4] == 'E');
    Flag = IsTrue;
    return IsTrue | IsFalse;
}

// A code column of one to eight plain decimal digits, read eight bytes at a time; Readable bytes
// from the column's start may be read. InvalidNumber when the fast way does not apply, and the
// general reader decides.
inline std::int32_t ReadShortDecimal(std::string_view Text, std::size_t Readable) noexcept {
    if constexpr (std::endian::native != std::endian::little) {
        return InvalidNumber;
    } else {
        if (Text.empty() || Text.size() > 8 || Readable < 8)
            return InvalidNumber;
        std::uint64_t Raw;
        std::memcpy(&Raw, Text.data(), 8);
        // The digits moved to the last bytes, the bytes before them made '0'.
        const unsigned Shift = static_cast<unsigned>(64 - 8 * Text.size());
        constexpr std::uint64_t Zeros = 0x3030303030303030ull;
        std::uint64_t Value = (Raw << Shift) | ((Zeros >> (63 - Shift)) >> 1);
        if ((((Value + 0x4646464646464646ull) | (Value - Zeros)) & 0x8080808080808080ull) != 0)
            return InvalidNumber; // a byte that is not a digit
        Value -= Zeros;
        Value = Value * 10 + (Value >> 8);
        Value = (((Value & 0x000000FF000000FFull) * (100 + (1000000ull << 32))) +
                 (((Value >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))) >>
                32;
        return static_cast<std::int32_t>(Value);
    }
}

// The column rules, given Tabs, the offsets in Line of its first six tabs: column K (0 to 5) lies
// between the tab before it and its own; the description (column 7) is the rest of the line,
// later tabs included; the date is the first 10 bytes of column 2 and the time what follows its
// 11th. Every reader of a record's texts takes them from here: the parser and a loaded list.
inline std::string_view ColumnAt(std::string_view Line,
                                 const std::array<std::size_t, ColumnTabs>& Tabs,
                                 std::size_t K) noexcept {
    const std::size_t Begin = K == 0 ? 0 : Tabs[K - 1] + 1;
    return Line.substr(Begin, Tabs[K] - Begin);
}
inline std::string_view DateTextOf(std::string_view Column2) noexcept {
    return Column2.substr(0, 10);
}
inline std::string_view TimeTextOf(std::string_view Column2) noexcept {
    return Column2.size() > 11 ? Column2.substr(11) : std::string_view{};
}
inline std::string_view DescriptionOf(std::string_view Line,
                                      const std::array<std::size_t, ColumnTabs>& Tabs) noexcept {
    return Line.substr(Tabs[ColumnTabs - 1] + 1);
}

// Sets the texts of Rec (every field but Code, the flags and DayNumber) from Line and its tabs.
inline void ReadColumnTexts(std::string_view Line, const std::array<std::size_t, ColumnTabs>& Tabs,
                            TErrorRec& Rec) noexcept {
    const std::string_view Column2 = ColumnAt(Line, Tabs, 1);
    Rec.Description = DescriptionOf(Line, Tabs);
    Rec.Column1 = ColumnAt(Line, Tabs, 0);
    Rec.DateText = DateTextOf(Column2);
    Rec.TimeText = TimeTextOf(Column2);
    Rec.CodeText = ColumnAt(Line, Tabs, 2);
    Rec.Source = ColumnAt(Line, Tabs, 5);
}

// Tabs[k] is the offset in Line of the (k+1)-th tab. Every field of Rec is set when it returns
// true. ReadDay(DateText) gives DateTextToDayNumber(DateText): the loader remembers the last date.
template <typename TDayReader>
bool ParseColumns(std::string_view Line, const std::array<std::size_t, ColumnTabs>& Tabs,
                  TErrorRec& Rec, TDayReader&& ReadDay) noexcept {
    ReadColumnTexts(Line, Tabs, Rec);
    Rec.Code = ReadShortDecimal(Rec.CodeText, Line.size() - (Tabs[1] + 1));
    if (Rec.Code == InvalidNumber)
        Rec.Code = StrToIntOrInvalid(Rec.CodeText);
    Rec.DayNumber = ReadDay(Rec.DateText);
    if (Rec.DayNumber == InvalidNumber || Rec.Code == InvalidNumber)
        return false;
    return ReadFlag(ColumnAt(Line, Tabs, 3), Rec.Flag4) &&
           ReadFlag(ColumnAt(Line, Tabs, 4), Rec.Flag5);
}

} // namespace vok::detail
