// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Day numbers: the Julian Day Number of a proleptic Gregorian date. Every date comparison and
// every period works on them, never on date texts.

#include <cstdint>
#include <ctime>
#include <string_view>

namespace vok {

// A calendar date without a time of day, as the date edits and the clock give it.
struct TCalendarDate {
    std::int32_t Year = 1;
    std::int32_t Month = 1;
    std::int32_t Day = 1;
    friend bool operator==(const TCalendarDate&, const TCalendarDate&) = default;
};

// Day number of 9999-12-31, the last day a calendar date can hold; an empty date edit stands for
// it.
inline constexpr std::int32_t LastCalendarDayNumber = 5373484;
// The upper bound of a period that has no end.
inline constexpr std::int32_t NoUpperBound = 2147483647;

// Fliegel-Van Flandern; 2000-01-01 gives 2451545. Intermediate values are 64-bit.
std::int32_t DayNumber(std::int32_t Year, std::int32_t Month, std::int32_t Day) noexcept;

// Year from bytes 1-4, month from 6-7, day from 9-10 (each read by StrToIntOrInvalid, a field past
// the end of Text taking what exists); month 1..12 and day 1..31, nothing else tested, so
// 2023-02-31 is the day of 2023-03-03. InvalidNumber otherwise.
std::int32_t DateTextToDayNumber(std::string_view Text) noexcept;

// A date after 9999-12-31 is taken as 9999-12-31.
std::int32_t DateToDayNumber(const TCalendarDate& Date) noexcept;

// The local date and time now, as the operating system reports it.
std::tm LocalTimeNow();

// Today's date in the local time zone, as the operating system reports it.
TCalendarDate TodayDate();
std::int32_t TodayDayNumber();

} // namespace vok
