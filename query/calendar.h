// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Day numbers back to calendar dates, and the first days of weeks and months.

#include "log/day_number.h"

#include <cstdint>
#include <string>

namespace vok {

// The proleptic Gregorian date of a day number (the inverse of DayNumber).
TCalendarDate CalendarDateOf(std::int32_t Day) noexcept;

// YYYY-MM-DD of a day number; a year outside 0..9999 is written with its sign and digits.
std::string DayText(std::int32_t Day);

// The Monday of the week (Monday to Sunday, as ISO 8601 counts weeks) that holds Day.
std::int32_t WeekStart(std::int32_t Day) noexcept;
// The first day of the month that holds Day, and of the month after it.
std::int32_t MonthStart(std::int32_t Day) noexcept;
std::int32_t NextMonthStart(std::int32_t Day) noexcept;

} // namespace vok
