// SPDX-License-Identifier: GPL-3.0-or-later
#include "numbers.h"

#include <limits>

namespace vok {

namespace {

// Reads a signed 32-bit integer from text and answers InvalidNumber for whatever it cannot read.
// Short runs of plain digits take a quick path; other text goes through blanks, sign, base prefix
// and digits in that order, with the range checked at the end.
constexpr std::size_t MaxNumberTextLength = 255;

int DigitValue(char C) noexcept {
    if (C >= '0' && C <= '9')
        return C - '0';
    if (C >= 'a' && C <= 'f')
        return C - 'a' + 10;
    if (C >= 'A' && C <= 'F')
        return C - 'A' + 10;
    // Above every base used here, so the caller's Digit >= Base test refuses it.
    return 99;
}

} // namespace

std::int32_t StrToIntOrInvalid(std::string_view Text) noexcept {
    if (Text.size() > MaxNumberTextLength)
        return InvalidNumber;
    // Nearly every text is a few plain decimal digits: read those at once.
    if (Text.size() <= 9) {
        // Nine digits give at most 999999999, which fits without an overflow check.
        std::int32_t Value = 0;
        std::size_t Digits = 0;
        for (; Digits < Text.size() && Text[Digits] >= '0' && Text[Digits] <= '9'; ++Digits)
            Value = Value * 10 + (Text[Digits] - '0');
        // Empty or mixed text, such as "-12", falls through and is read again from its start.
        if (Digits == Text.size() && Digits > 0)
            return Value;
    }
    // Text ends at its first NUL, but the length limit above has already counted what follows it.
    for (std::size_t At = 0; At < Text.size(); ++At) {
        if (Text[At] == '\0') {
            Text = Text.substr(0, At);
            break;
        }
    }

    std::size_t I = 0;
    const std::size_t N = Text.size();
    while (I < N && (Text[I] == ' ' || Text[I] == '\t'))
        ++I;
    bool Negative = false;
    if (I < N && (Text[I] == '-' || Text[I] == '+')) {
        Negative = Text[I] == '-';
        ++I;
    }
    // The sign comes before the prefix: "-$10" is -16, while "$-10" fails at the '-'. A leading 0
    // alone selects no base, so "010" is 10.
    int Base = 10;
    if (I < N) {
        const char C = Text[I];
        if (C == '$' || C == 'x' || C == 'X') {
            Base = 16;
            ++I;
        } else if (C == '0' && I + 1 < N && (Text[I + 1] == 'x' || Text[I + 1] == 'X')) {
            Base = 16;
            I += 2;
        } else if (C == '%') {
            Base = 2;
            ++I;
        } else if (C == '&') {
            Base = 8;
            ++I;
        }
    }
    if (I == N)
        return InvalidNumber; // no digit at all

    // Any magnitude beyond 2^31 is refused, so the sum stays far inside 64 bits; leading zeros
    // never raise it, so a long run of them still reads.
    constexpr std::uint64_t Limit = std::uint64_t{1} << 31;
    std::uint64_t Magnitude = 0;
    bool TooLarge = false;
    for (; I < N; ++I) {
        const int Digit = DigitValue(Text[I]);
        // Trailing blanks are refused here too, as only leading ones are skipped.
        if (Digit >= Base)
            return InvalidNumber;
        if (!TooLarge) {
            Magnitude =
                Magnitude * static_cast<std::uint64_t>(Base) + static_cast<std::uint64_t>(Digit);
            TooLarge = Magnitude > Limit;
        }
    }
    if (TooLarge)
        return InvalidNumber;
    // A magnitude of 2^31 is valid only with a minus, giving -2147483648; negating in 64 bits
    // keeps that case from overflowing.
    if (Negative)
        return static_cast<std::int32_t>(-static_cast<std::int64_t>(Magnitude));
    if (Magnitude > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
        return InvalidNumber;
    return static_cast<std::int32_t>(Magnitude);
}

} // namespace vok
