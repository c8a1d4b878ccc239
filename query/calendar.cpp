// SPDX-License-Identifier: GPL-3.0-or-later
#include "calendar.h"

#include "decimal.h"

namespace vok {

// Turns a day number into year, month and day by integer arithmetic. The text and month functions
// build on that date, while WeekStart needs only the remainder by 7. Day 0 comes out as
// -4713-11-24.
TCalendarDate CalendarDateOf(std::int32_t Day) noexcept {
    // Fliegel-Van Flandern, run backwards; floor division keeps it right below day 0 as well.
    const auto FloorDiv = [](std::int64_t A, std::int64_t B) {
        return A / B - ((A % B != 0 && (A < 0) != (B < 0)) ? 1 : 0);
    };
    // Widened before the sum, since 4 * L would overflow 32 bits for large day numbers.
    std::int64_t L = std::int64_t{Day} + 68569;
    const std::int64_t N = FloorDiv(4 * L, 146097);
    L -= FloorDiv(146097 * N + 3, 4);
    const std::int64_t I = FloorDiv(4000 * (L + 1), 1461001);
    L = L - FloorDiv(1461 * I, 4) + 31;
    const std::int64_t J = FloorDiv(80 * L, 2447);
    const std::int64_t D = L - FloorDiv(2447 * J, 80);
    // J counts months with March as 1, so January and February are 11 and 12; K is 1 for those two
    // and moves them into the next year.
    const std::int64_t K = FloorDiv(J, 11);
    const std::int64_t M = J + 2 - 12 * K;
    const std::int64_t Y = 100 * (N - 49) + I + K;
    return TCalendarDate{static_cast<std::int32_t>(Y), static_cast<std::int32_t>(M),
                         static_cast<std::int32_t>(D)};
}

std::string DayText(std::int32_t Day) {
    const TCalendarDate Date = CalendarDateOf(Day);
    std::string Text;
    if (Date.Year >= 0 && Date.Year <= 9999) {
        const std::string Year = DecimalText(Date.Year);
        // The range check keeps Year to four characters at most, so the subtraction can't wrap;
        // 987 becomes 0987.
        Text.assign(4 - Year.size(), '0');
        Text += Year;
    } else {
        AppendDecimal(Text, Date.Year);
    }
    Text += Date.Month < 10 ? "-0" : "-";
    AppendDecimal(Text, Date.Month);
    Text += Date.Day < 10 ? "-0" : "-";
    AppendDecimal(Text, Date.Day);
    return Text;
}

// Adding 7 keeps the remainder from going negative: day -1 gives weekday 6, so its week starts on
// day -7.
std::int32_t WeekStart(std::int32_t Day) noexcept {
    // Day number 0 was a Monday.
    const std::int32_t Weekday = ((Day % 7) + 7) % 7;
    return Day - Weekday;
}

std::int32_t MonthStart(std::int32_t Day) noexcept {
    const TCalendarDate Date = CalendarDateOf(Day);
    return Day - (Date.Day - 1);
}

std::int32_t NextMonthStart(std::int32_t Day) noexcept {
    const TCalendarDate Date = CalendarDateOf(Day);
    return Date.Month == 12 ? DayNumber(Date.Year + 1, 1, 1)
                            : DayNumber(Date.Year, Date.Month + 1, 1);
}

} // namespace vok
