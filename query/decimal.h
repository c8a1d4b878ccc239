// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Numbers written into texts: decimal, no digit grouping, whatever the locale.

#include <charconv>
#include <string>
#include <type_traits>

namespace vok {

template <typename TInteger>
requires std::is_integral_v<TInteger>
void AppendDecimal(std::string& Text, TInteger Value) {
    char Digits[24];
    const auto [End, Error] = std::to_chars(Digits, Digits + sizeof Digits, Value);
    (void)Error; // 24 bytes hold every 64-bit value
    Text.append(Digits, End);
}

template <typename TInteger>
requires std::is_integral_v<TInteger> std::string DecimalText(TInteger Value) {
    std::string Text;
    AppendDecimal(Text, Value);
    return Text;
}

} // namespace vok
