#pragma once
// The column rules of an ERRORS line, once the six column tabs are known. Shared by
// ParseErrorLine and the loader, whose scanner finds the tabs while it looks for line ends.

#include "day_number.h"
#include "error_record.h"
#include "numbers.h"

#include <array>
#include <cstddef>

namespace vok::detail {

inline constexpr std::size_t ColumnTabs = 6;

// Column 4 and 5 must be exactly "TRUE" or "FALSE", byte for byte.
inline bool ReadFlag(std::string_view Column, bool& Flag) noexcept {
    if (Column.size() == 4 && Column == "TRUE") {
        Flag = true;
        return true;
    }
    if (Column.size() == 5 && Column == "FALSE") {
        Flag = false;
        return true;
    }
    return false;
}

// Tabs[k] is the offset in Line of the (k+1)-th tab; Rec must be reset by the caller.
// ReadDay(DateText) gives DateTextToDayNumber(DateText): the loader remembers the last date.
template <typename TDayReader>
bool ParseColumns(std::string_view Line, const std::array<std::size_t, ColumnTabs>& Tabs,
                  TErrorRec& Rec, TDayReader&& ReadDay) noexcept {
    const auto Column = [&](std::size_t K) {
        const std::size_t Begin = K == 0 ? 0 : Tabs[K - 1] + 1;
        return Line.substr(Begin, Tabs[K] - Begin);
    };
    const std::string_view Column2 = Column(1);
    Rec.Description = Line.substr(Tabs[5] + 1);
    Rec.Column1 = Column(0);
    Rec.DateText = Column2.substr(0, 10);
    Rec.TimeText = Column2.size() > 11 ? Column2.substr(11) : std::string_view{};
    Rec.CodeText = Column(2);
    Rec.Code = StrToIntOrInvalid(Rec.CodeText);
    Rec.Source = Column(5);
    Rec.DayNumber = ReadDay(Rec.DateText);
    if (Rec.DayNumber == InvalidNumber || Rec.Code == InvalidNumber)
        return false;
    return ReadFlag(Column(3), Rec.Flag4) && ReadFlag(Column(4), Rec.Flag5);
}

} // namespace vok::detail
