// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The period of days an analysis or a search works on.

#include "log/day_number.h"

#include <cstdint>
#include <limits>
#include <optional>

namespace vok {

// Inclusive bounds: a record is in the period when FromDay <= its day number <= ToDay.
struct TDateRange {
    std::int32_t FromDay = 0;
    std::int32_t ToDay = NoUpperBound;
    friend bool operator==(const TDateRange&, const TDateRange&) = default;
};

// The lower bound of a period that has no start.
inline constexpr std::int32_t NoLowerBound = std::numeric_limits<std::int32_t>::min();

inline constexpr std::int32_t MinPastDays = 1;
inline constexpr std::int32_t MaxPastDays = 36500;
inline constexpr std::int32_t DefaultPastDays = 90;

inline constexpr const char* InvalidRangeMessage =
    "Invalid date range: \"From\" date is after \"To\" date.";

// Today and the Days calendar days before it, and every later day: FromDay = TodayDay - Days,
// ToDay = NoUpperBound.
TDateRange PastDaysRange(std::int32_t TodayDay, std::int32_t Days) noexcept;

// An explicit pair of dates; a side without a date (an empty date edit) stands for 9999-12-31.
// nullopt when From lies after To.
std::optional<TDateRange> ExplicitRange(const std::optional<TCalendarDate>& From,
                                        const std::optional<TCalendarDate>& To) noexcept;

// The command line's explicit range: a side left out has no bound at all (an empty date edit, by
// contrast, stands for 9999-12-31). nullopt when From lies after To.
std::optional<TDateRange> OpenEndedRange(const std::optional<TCalendarDate>& From,
                                         const std::optional<TCalendarDate>& To) noexcept;

// Every record, whatever its date (also dates of years before 0001).
TDateRange AllDatesRange() noexcept;

// The period as a person chose it, in the window or on the command line. It is resolved into day
// bounds only when an analysis runs, because "past N days" counts back from the date of that
// moment: a window left open overnight, or a summary followed for days, moves on with the clock.
struct TPeriodChoice {
    enum class TWay { PastDays, Explicit, AllDates };
    TWay Way = TWay::PastDays;
    std::int32_t Days = DefaultPastDays;
    std::optional<TCalendarDate> Today; // the day past days end on; none: the clock's today
    std::optional<TCalendarDate> From;
    std::optional<TCalendarDate> To;
    // A side of an explicit period without a date has no bound at all (the command line leaves it
    // out), or stands for 9999-12-31 (the window's date edit left empty).
    bool OpenEnded = true;
};

// The days Choice stands for when the clock says ClockTodayDay; nullopt when From lies after To.
std::optional<TDateRange> RangeOf(const TPeriodChoice& Choice, std::int32_t ClockTodayDay) noexcept;

} // namespace vok
