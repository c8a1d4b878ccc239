// SPDX-License-Identifier: GPL-3.0-or-later
// DateTextToDayNumber: the fields it reads, and the calendar the day numbers count.
#include "fuzz_check.h"
#include "log/day_number.h"
#include "log/numbers.h"

#include <cstdint>
#include <string_view>

namespace {

// Cuts year, month and day from fixed places in the input and holds DateTextToDayNumber to them:
// it must give a number exactly when the fields are in range, and the one DayNumber gives for
// them. The following day is then worked out from month lengths kept here and must be one higher.
std::int32_t FieldValue(std::string_view Text, std::size_t Pos, std::size_t Count) {
    // substr throws when Pos is past the end, so a short text yields an empty field instead.
    return vok::StrToIntOrInvalid(Pos < Text.size() ? Text.substr(Pos, Count) : std::string_view{});
}

bool IsLeap(std::int64_t Y) {
    return (Y % 4 == 0 && Y % 100 != 0) || Y % 400 == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    const std::string_view Text(reinterpret_cast<const char*>(Data), Size);
    const std::int32_t Day = vok::DateTextToDayNumber(Text);
    const std::int32_t Y = FieldValue(Text, 0, 4);
    const std::int32_t M = FieldValue(Text, 5, 2);
    const std::int32_t D = FieldValue(Text, 8, 2);
    const bool Valid = Y != vok::InvalidNumber && M != vok::InvalidNumber &&
                       D != vok::InvalidNumber && M >= 1 && M <= 12 && D >= 1 && D <= 31;
    FUZZ_CHECK(Valid == (Day != vok::InvalidNumber));
    if (!Valid)
        return 0;
    FUZZ_CHECK(Day == vok::DayNumber(Y, M, D));
    // The next day of a real date is one day number later.
    static constexpr int Lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // February 2024 gives 28 + 1 = 29. A day past the length, such as 31 April, is valid above but
    // enters no branch below.
    const int Length = Lengths[M - 1] + (M == 2 && IsLeap(Y) ? 1 : 0);
    if (D < Length)
        FUZZ_CHECK(vok::DayNumber(Y, M, D + 1) == Day + 1);
    else if (D == Length && M < 12)
        FUZZ_CHECK(vok::DayNumber(Y, M + 1, 1) == Day + 1);
    else if (D == Length)
        FUZZ_CHECK(vok::DayNumber(Y + 1, 1, 1) == Day + 1);
    return 0;
}
