// SPDX-License-Identifier: GPL-3.0-or-later
#include "iso_date.h"

#include "log/numbers.h"

#include <cstddef>
#include <cstdint>

namespace vok {

namespace {

// A field that reaches past the end of Text is cut short there, or empty; one that does not read
// counts as 0, which no date accepts.
std::int32_t DateField(std::string_view Text, std::size_t First, std::size_t Length) noexcept {
    if (First >= Text.size())
        return 0;
    const std::int32_t Value = StrToIntOrInvalid(Text.substr(First, Length));
    return Value == InvalidNumber ? 0 : Value;
}

bool IsLeapYear(std::int32_t Year) noexcept {
    return (Year % 4 == 0 && Year % 100 != 0) || Year % 400 == 0;
}

std::int32_t DaysInMonth(std::int32_t Year, std::int32_t Month) noexcept {
    constexpr std::int32_t Days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return Month == 2 && IsLeapYear(Year) ? 29 : Days[Month - 1];
}

} // namespace

bool TryParseIsoDate(std::string_view Text, TCalendarDate& Date) noexcept {
    const std::int32_t Year = DateField(Text, 0, 4);
    const std::int32_t Month = DateField(Text, 5, 2);
    const std::int32_t Day = DateField(Text, 8, 2);
    if (Year < 1 || Year > 9999 || Month < 1 || Month > 12)
        return false;
    if (Day < 1 || Day > DaysInMonth(Year, Month))
        return false;
    Date = TCalendarDate{Year, Month, Day};
    return true;
}

} // namespace vok
