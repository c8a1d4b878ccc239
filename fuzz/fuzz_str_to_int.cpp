// SPDX-License-Identifier: GPL-3.0-or-later
// StrToIntOrInvalid against a reader written the slow, obvious way.
#include "fuzz_check.h"
#include "log/numbers.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace {

// Runs StrToIntOrInvalid and a plain reference reader on the same bytes and demands the same
// answer. Reference works from left to right through blanks, a sign, a base prefix and digits, and
// returns nullopt for a text that must be refused. The entry point turns nullopt into
// InvalidNumber before comparing.
std::optional<std::int64_t> Reference(std::string Text) {
    if (Text.size() > 255)
        return std::nullopt;
    // The length test above counts the bytes after a NUL too, so 256 bytes with an early NUL are
    // refused.
    Text = Text.substr(0, Text.find('\0'));
    std::size_t I = Text.find_first_not_of(" \t");
    if (I == std::string::npos)
        return std::nullopt;
    bool Negative = false;
    if (Text[I] == '+' || Text[I] == '-')
        Negative = Text[I++] == '-';
    int Base = 10;
    if (Text.compare(I, 2, "0x") == 0 || Text.compare(I, 2, "0X") == 0) {
        Base = 16;
        I += 2;
    } else if (I < Text.size() &&
               std::string_view("$xX%&").find(Text[I]) != std::string_view::npos) {
        Base = Text[I] == '%' ? 2 : Text[I] == '&' ? 8 : 16;
        ++I;
    }
    // Refuses a sign or prefix without digits, such as "+" or "0x".
    if (I >= Text.size())
        return std::nullopt;
    unsigned __int128 Value = 0;
    for (; I < Text.size(); ++I) {
        const std::string_view Digits = "0123456789abcdef";
        const char Lower =
            (Text[I] >= 'A' && Text[I] <= 'F') ? static_cast<char>(Text[I] + 32) : Text[I];
        const std::size_t Digit = Digits.find(Lower);
        if (Digit == std::string_view::npos || static_cast<int>(Digit) >= Base)
            return std::nullopt;
        Value = Value * static_cast<unsigned>(Base) + Digit;
        // Without the cap, a long run of digits could wrap 128 bits round to a small, acceptable
        // value.
        if (Value > (static_cast<unsigned __int128>(1) << 64))
            Value = static_cast<unsigned __int128>(1) << 64; // saturate: refused below anyway
    }
    const std::int64_t Low = -2147483648LL;
    const std::int64_t High = 2147483647LL;
    // The limits differ by one: "-2147483648" passes, "2147483648" does not.
    if (Negative ? Value > static_cast<unsigned __int128>(-Low)
                 : Value > static_cast<unsigned __int128>(High))
        return std::nullopt;
    return Negative ? -static_cast<std::int64_t>(Value) : static_cast<std::int64_t>(Value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    const std::string Text(reinterpret_cast<const char*>(Data), Size);
    const std::int32_t Got = vok::StrToIntOrInvalid(Text);
    const std::optional<std::int64_t> Expected = Reference(Text);
    FUZZ_CHECK(Got == (Expected ? static_cast<std::int32_t>(*Expected) : vok::InvalidNumber));
    return 0;
}
