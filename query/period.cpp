// SPDX-License-Identifier: GPL-3.0-or-later
#include "period.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace vok {

TDateRange PastDaysRange(std::int32_t TodayDay, std::int32_t Days) noexcept {
    // Computed wide so that no pair of arguments can wrap round to a late FromDay.
    const std::int64_t From = std::int64_t{TodayDay} - Days;
    // The clamp lets the cast below keep the value. A start that would fall below the 32-bit
    // minimum becomes that minimum, which is NoLowerBound, so the period just has no start.
    const std::int64_t Clamped = std::clamp<std::int64_t>(
        From, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
    return TDateRange{static_cast<std::int32_t>(Clamped), NoUpperBound};
}

std::optional<TDateRange> ExplicitRange(const std::optional<TCalendarDate>& From,
                                        const std::optional<TCalendarDate>& To) noexcept {
    // Because an empty From stands for the last calendar day, the check below turns down an empty
    // From with any To before that day; with both sides empty the period is that single day.
    const std::int32_t FromDay = From ? DateToDayNumber(*From) : LastCalendarDayNumber;
    const std::int32_t ToDay = To ? DateToDayNumber(*To) : LastCalendarDayNumber;
    // Equal days pass: the bounds are inclusive, so this is a period of one day.
    if (FromDay > ToDay)
        return std::nullopt;
    return TDateRange{FromDay, ToDay};
}

std::optional<TDateRange> OpenEndedRange(const std::optional<TCalendarDate>& From,
                                         const std::optional<TCalendarDate>& To) noexcept {
    // NoLowerBound is the smallest 32-bit value, so a missing From can never lie after To.
    const std::int32_t FromDay = From ? DateToDayNumber(*From) : NoLowerBound;
    const std::int32_t ToDay = To ? DateToDayNumber(*To) : NoUpperBound;
    if (FromDay > ToDay)
        return std::nullopt;
    return TDateRange{FromDay, ToDay};
}

TDateRange AllDatesRange() noexcept {
    return TDateRange{NoLowerBound, NoUpperBound};
}

std::optional<TDateRange> RangeOf(const TPeriodChoice& Choice,
                                  std::int32_t ClockTodayDay) noexcept {
    switch (Choice.Way) {
    case TPeriodChoice::TWay::AllDates:
        return AllDatesRange();
    case TPeriodChoice::TWay::Explicit:
        // OpenEnded matters only for a side without a date; with both dates given the two
        // functions return the same range.
        return Choice.OpenEnded ? OpenEndedRange(Choice.From, Choice.To)
                                : ExplicitRange(Choice.From, Choice.To);
    case TPeriodChoice::TWay::PastDays:
        break;
    }
    // A day set in Choice takes precedence over the clock's. This way never gives nullopt.
    return PastDaysRange(Choice.Today ? DateToDayNumber(*Choice.Today) : ClockTodayDay,
                         Choice.Days);
}

} // namespace vok
