// SPDX-License-Identifier: GPL-3.0-or-later
#include "day_number.h"

#include "numbers.h"

namespace vok {

namespace {

// The bytes [Pos, Pos + Count) of Text that exist, possibly none.
std::string_view Field(std::string_view Text, std::size_t Pos, std::size_t Count) noexcept {
    // substr throws for a start past the end, which would terminate the program from this noexcept
    // function. A Count that runs over the end is cut by substr itself.
    if (Pos >= Text.size())
        return {};
    return Text.substr(Pos, Count);
}

} // namespace

std::int32_t DayNumber(std::int32_t Year, std::int32_t Month, std::int32_t Day) noexcept {
    const std::int64_t Y = Year;
    const std::int64_t M = Month;
    // January and February count as the last months of the year before, which puts the leap day at
    // the end of the counted year. For 2000-01-01 A is -1 and the terms are -32074 + 2483334 + 336
    // - 51 = 2451545.
    const std::int64_t A = M < 3 ? -1 : 0;
    // C++ division truncates toward zero, which is what the formula asks for.
    const std::int64_t Result = Day - 32075 + (1461 * (Y + 4800 + A)) / 4 +
                                (367 * (M - 2 - 12 * A)) / 12 - (3 * ((Y + 4900 + A) / 100)) / 4;
    return static_cast<std::int32_t>(Result);
}

namespace {

bool IsDigit(char C) noexcept {
    return C >= '0' && C <= '9';
}

} // namespace

// Texts that fail the digit test, such as "2024-01-5", go through the general reader below. The
// separators at indexes 4 and 7 are not checked on either path, and bytes after the tenth are
// ignored.
std::int32_t DateTextToDayNumber(std::string_view Text) noexcept {
    // The common "yyyy?mm?dd" of plain digits, read without the general number reader.
    if (Text.size() >= 10 && IsDigit(Text[0]) && IsDigit(Text[1]) && IsDigit(Text[2]) &&
        IsDigit(Text[3]) && IsDigit(Text[5]) && IsDigit(Text[6]) && IsDigit(Text[8]) &&
        IsDigit(Text[9])) {
        const int Year =
            (Text[0] - '0') * 1000 + (Text[1] - '0') * 100 + (Text[2] - '0') * 10 + (Text[3] - '0');
        const int Month = (Text[5] - '0') * 10 + (Text[6] - '0');
        const int Day = (Text[8] - '0') * 10 + (Text[9] - '0');
        if (Month < 1 || Month > 12 || Day < 1 || Day > 31)
            return InvalidNumber;
        return DayNumber(Year, Month, Day);
    }
    const std::int32_t Year = StrToIntOrInvalid(Field(Text, 0, 4));
    const std::int32_t Month = StrToIntOrInvalid(Field(Text, 5, 2));
    const std::int32_t Day = StrToIntOrInvalid(Field(Text, 8, 2));
    // The year has no range test, so this is what keeps an unreadable one out of the formula.
    if (Year == InvalidNumber || Month == InvalidNumber || Day == InvalidNumber)
        return InvalidNumber;
    if (Month < 1 || Month > 12 || Day < 1 || Day > 31)
        return InvalidNumber;
    return DayNumber(Year, Month, Day);
}

std::int32_t DateToDayNumber(const TCalendarDate& Date) noexcept {
    // Clamping comes before the conversion because a year such as 2000000000 gives a day number
    // that does not fit the 32-bit result.
    const bool AfterLastDay =
        Date.Year > 9999 ||
        (Date.Year == 9999 && (Date.Month > 12 || (Date.Month == 12 && Date.Day > 31)));
    if (AfterLastDay)
        return LastCalendarDayNumber;
    return DayNumber(Date.Year, Date.Month, Date.Day);
}

std::tm LocalTimeNow() {
    const std::time_t Now = std::time(nullptr);
    std::tm Local{};
#ifdef _WIN32
    // The Windows function takes the result first, the POSIX one takes it second.
    localtime_s(&Local, &Now);
#else
    localtime_r(&Now, &Local);
#endif
    return Local;
}

TCalendarDate TodayDate() {
    const std::tm Local = LocalTimeNow();
    // tm_year counts from 1900 and tm_mon from 0, so 2024-01-05 arrives as 124, 0, 5.
    return {Local.tm_year + 1900, Local.tm_mon + 1, Local.tm_mday};
}

std::int32_t TodayDayNumber() {
    return DateToDayNumber(TodayDate());
}

} // namespace vok
