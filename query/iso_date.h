// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "log/day_number.h"

#include <string_view>

namespace vok {

// Reads YYYY-MM-DD: year from bytes 1-4, month 6-7, day 9-10 (bytes 5 and 8 not examined; a field
// past the end of Text is cut short there), each read as StrToIntOrInvalid reads it, a field that
// does not read counting as 0. True, with Date set, only for a real Gregorian date of year
// 1..9999 (29 February in leap years only); otherwise Date is not written.
bool TryParseIsoDate(std::string_view Text, TCalendarDate& Date) noexcept;

} // namespace vok
