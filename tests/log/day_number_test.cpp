// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/day_number.h"
#include "log/numbers.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

namespace vok {
namespace {

// Checks the day numbers computed from date text, calendar fields and the local clock. Table rows
// feed one parameterised test of the text reader, with literal numbers or results of DayNumber as
// expected values. The tests after it check DayNumber across month and year ends, the cap on late
// dates, and today's date.
struct DateCase {
    std::string Text;
    std::int32_t Expected;
};

class DateTextToDayNumberTest : public ::testing::TestWithParam<DateCase> {};

TEST_P(DateTextToDayNumberTest, ReadsFixedPositions) {
    EXPECT_EQ(DateTextToDayNumber(GetParam().Text), GetParam().Expected)
        << "text: '" << GetParam().Text << "'";
}

// Month and day are held to 1-12 and 1-31, not to the month's length, and surplus days run on:
// 2023-02-31 is three days after 28 February, so it equals 2023-03-03, 2460007. "2024-1-15" fails
// because the two bytes at the month's place are "1-", while "2024-01-5" passes with a one-digit
// day.
INSTANTIATE_TEST_SUITE_P(
    Cases, DateTextToDayNumberTest,
    ::testing::Values(DateCase{"2000-01-01", 2451545}, DateCase{"1970-01-01", 2440588},
                      DateCase{"2024-02-29", 2460370}, DateCase{"2024-03-01", 2460371},
                      DateCase{"2023-02-31", 2460007}, DateCase{"2023-03-03", 2460007},
                      DateCase{"0000-01-01", 1721060}, DateCase{"9999-12-31", 5373484},
                      DateCase{"2024/01/15", DayNumber(2024, 1, 15)},
                      DateCase{"2024-01-5", DayNumber(2024, 1, 5)},
                      DateCase{"-999-01-01", DayNumber(-999, 1, 1)},
                      DateCase{"2024-1-15", InvalidNumber}, DateCase{"2024-00-10", InvalidNumber},
                      DateCase{"2024-13-10", InvalidNumber}, DateCase{"2024-01-00", InvalidNumber},
                      DateCase{"2024-01-32", InvalidNumber}, DateCase{"2024-01-", InvalidNumber},
                      DateCase{"2024-01", InvalidNumber}, DateCase{"", InvalidNumber},
                      DateCase{"abcd-01-01", InvalidNumber},
                      DateCase{"2024-04-31", DayNumber(2024, 5, 1)}));

TEST(DayNumber, ConsecutiveDaysDifferByOne) {
    // Across a leap day, a year end and a century that is not a leap year.
    EXPECT_EQ(DayNumber(2024, 3, 1) - DayNumber(2024, 2, 29), 1);
    EXPECT_EQ(DayNumber(2024, 1, 1) - DayNumber(2023, 12, 31), 1);
    EXPECT_EQ(DayNumber(1900, 3, 1) - DayNumber(1900, 2, 28), 1);
    // 2000 divides by 400, so unlike 1900 it has a 29 February.
    EXPECT_EQ(DayNumber(2000, 3, 1) - DayNumber(2000, 2, 29), 1);
}

TEST(DateToDayNumber, TakesDatesAfterYear9999AsItsLastDay) {
    EXPECT_EQ(DateToDayNumber({2024, 3, 1}), 2460371);
    EXPECT_EQ(DateToDayNumber({9999, 12, 31}), LastCalendarDayNumber);
    // Uncapped, this would be one more than 9999-12-31, 5373485.
    EXPECT_EQ(DateToDayNumber({10000, 1, 1}), LastCalendarDayNumber);
    EXPECT_EQ(DateToDayNumber({99999, 6, 15}), LastCalendarDayNumber);
}

TEST(TodayDayNumber, IsTheLocalDate) {
    const std::time_t Now = std::time(nullptr);
    std::tm Local{};
#ifdef _WIN32
    localtime_s(&Local, &Now);
#else
    localtime_r(&Now, &Local);
#endif
    // tm_year counts from 1900 and tm_mon from 0: March 2024 arrives as 124 and 2.
    const std::int32_t Expected = DayNumber(Local.tm_year + 1900, Local.tm_mon + 1, Local.tm_mday);
    const std::int32_t Today = TodayDayNumber();
    // Midnight may pass between the two readings.
    EXPECT_TRUE(Today == Expected || Today == Expected + 1);
}

} // namespace
} // namespace vok
