// SPDX-License-Identifier: GPL-3.0-or-later
#include "query/period.h"

#include <gtest/gtest.h>

#include <optional>

namespace vok {
namespace {

// Checks how a choice of period turns into a pair of day numbers, first through the separate range
// functions and then through RangeOf, which takes the whole choice. Days are Julian day numbers,
// so 2460371 is 2024-03-01 and 2024-02-01 is 29 less. A range includes both of its end days, and a
// start after its end gives std::nullopt. The constant serves as today, so no result depends on
// the real clock.
constexpr std::int32_t Mar1st2024 = 2460371;

TEST(PastDaysRange, CountsBackFromTodayAndHasNoEnd) {
    struct TCase {
        std::int32_t Days;
        std::int32_t FromDay;
    };
    // The start is today less Days: 2460371 - 90 = 2460281. With 1 the range starts on 2024-02-29
    // and so takes in two calendar days.
    const TCase Cases[] = {
        {90, 2460281},       // 2023-12-02
        {1, Mar1st2024 - 1}, // yesterday and today
        {MaxPastDays, Mar1st2024 - 36500},
    };
    for (const TCase& Case : Cases) {
        EXPECT_EQ(PastDaysRange(Mar1st2024, Case.Days), (TDateRange{Case.FromDay, NoUpperBound}))
            << Case.Days;
    }
}

TEST(PastDaysRange, NeverWrapsRoundToALateStart) {
    // Ten days back from five above the bound would land five below it; the start stops at
    // NoLowerBound.
    EXPECT_EQ(PastDaysRange(NoLowerBound + 5, 10).FromDay, NoLowerBound);
}

// An empty date edit stands for 9999-12-31 (day 5373484).
TEST(ExplicitRange, TakesAnEmptySideAsTheLastCalendarDay) {
    using D = std::optional<TCalendarDate>;
    const D Mar1 = TCalendarDate{2024, 3, 1};
    const D Mar2 = TCalendarDate{2024, 3, 2};
    struct TCase {
        D From;
        D To;
        std::optional<TDateRange> Range;
    };
    // An empty start counts as day 5373484, so with an end of 2024-03-01 the period is reversed
    // and gives no range.
    const TCase Cases[] = {
        {Mar1, Mar1, TDateRange{Mar1st2024, Mar1st2024}},
        {Mar1, Mar2, TDateRange{Mar1st2024, Mar1st2024 + 1}},
        {Mar2, Mar1, std::nullopt},
        {Mar1, std::nullopt, TDateRange{Mar1st2024, LastCalendarDayNumber}},
        {std::nullopt, Mar1, std::nullopt},
        {std::nullopt, std::nullopt, TDateRange{LastCalendarDayNumber, LastCalendarDayNumber}},
    };
    for (const TCase& Case : Cases)
        EXPECT_EQ(ExplicitRange(Case.From, Case.To), Case.Range);
}

TEST(OpenEndedRange, LeavesAMissingSideUnbounded) {
    using D = std::optional<TCalendarDate>;
    const D Mar1 = TCalendarDate{2024, 3, 1};
    const D Mar2 = TCalendarDate{2024, 3, 2};
    struct TCase {
        D From;
        D To;
        std::optional<TDateRange> Range;
    };
    // The inputs of the ExplicitRange cases that leave a side empty give other results here: an
    // empty start with an end is valid.
    const TCase Cases[] = {
        {Mar1, Mar2, TDateRange{Mar1st2024, Mar1st2024 + 1}},
        {Mar2, Mar1, std::nullopt},
        {Mar1, std::nullopt, TDateRange{Mar1st2024, NoUpperBound}},
        {std::nullopt, Mar1, TDateRange{NoLowerBound, Mar1st2024}},
        {std::nullopt, std::nullopt, AllDatesRange()},
    };
    for (const TCase& Case : Cases)
        EXPECT_EQ(OpenEndedRange(Case.From, Case.To), Case.Range);
}

TEST(AllDatesRange, TakesInDatesBeforeYearOne) {
    // A record's date text may hold a year down to -999.
    const TDateRange All = AllDatesRange();
    EXPECT_LE(All.FromDay, DayNumber(-999, 1, 1));
    EXPECT_EQ(All.ToDay, NoUpperBound);
}

// Both front ends keep the choice and resolve it at each analysis: past days count back from the
// clock's today unless a day was given, and a missing side is open or the last calendar day as
// the choice says.
TEST(RangeOf, ResolvesEachWayOfChoosing) {
    using TWay = TPeriodChoice::TWay;
    const TCalendarDate Feb1{2024, 2, 1};
    const TCalendarDate Mar1{2024, 3, 1};
    struct TCase {
        const char* Name;
        TPeriodChoice Choice;
        std::optional<TDateRange> Range;
    };
    // Each choice lists the way, the number of days, the day to count from, start, end, and
    // whether a missing side is open. The 7 must have no effect outside PastDays. From 2024-02-01
    // it leads to 2460371 - 29 - 7 = 2460335, which is 2024-01-25. The last case has reversed
    // dates and still gives all dates.
    const TCase Cases[] = {
        {"past days from the clock",
         {TWay::PastDays, 7, {}, {}, {}, true},
         TDateRange{Mar1st2024 - 7, NoUpperBound}},
        {"past days from a given day",
         {TWay::PastDays, 7, Feb1, {}, {}, true},
         TDateRange{Mar1st2024 - 29 - 7, NoUpperBound}},
        {"dates",
         {TWay::Explicit, 7, {}, Feb1, Mar1, false},
         TDateRange{Mar1st2024 - 29, Mar1st2024}},
        {"no end, left out",
         {TWay::Explicit, 7, {}, Feb1, {}, true},
         TDateRange{Mar1st2024 - 29, NoUpperBound}},
        {"no start, left out",
         {TWay::Explicit, 7, {}, {}, Mar1, true},
         TDateRange{NoLowerBound, Mar1st2024}},
        {"empty date edits",
         {TWay::Explicit, 7, {}, {}, {}, false},
         TDateRange{LastCalendarDayNumber, LastCalendarDayNumber}},
        {"from after to", {TWay::Explicit, 7, {}, Mar1, Feb1, true}, std::nullopt},
        {"every date", {TWay::AllDates, 7, Feb1, Mar1, Feb1, false}, AllDatesRange()},
    };
    for (const TCase& Case : Cases)
        EXPECT_EQ(RangeOf(Case.Choice, Mar1st2024), Case.Range) << Case.Name;
}

} // namespace
} // namespace vok
