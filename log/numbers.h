// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading of the integer fields of an ERRORS line (error codes, date parts).

#include <cstdint>
#include <string_view>

namespace vok {

// Result of the number and date-text readers for text that does not parse. A code column that
// holds -99999 itself cannot be told from bad text, so such a line is invalid.
inline constexpr std::int32_t InvalidNumber = -99999;

// Reads Text as a signed integer: at most 255 bytes; a NUL byte ends the text; blanks and tabs
// may lead; then an optional sign, an optional radix prefix ($, x, X, 0x, 0X: 16; %: 2; &: 8) and
// one or more digits of that base, nothing after them. The magnitude may reach 2^63 - 1 (2^63
// after a minus) in base 10 and 2^64 - 1 in the other bases. A value outside the signed 32-bit
// range is refused: cutting it to 32 bits would turn a large code into a different, plausible one.
// Returns InvalidNumber for anything else. Never throws, never allocates.
std::int32_t StrToIntOrInvalid(std::string_view Text) noexcept;

} // namespace vok
