// SPDX-License-Identifier: GPL-3.0-or-later
#include "error_record.h"

#include "day_number.h"
#include "line_format.h"
#include "line_scanner.h"
#include "numbers.h"

namespace vok {

// Finds the six column tabs first, then has ParseColumns fill Rec from the pieces between them,
// with DateTextToDayNumber as its date conversion.
bool ParseErrorLine(std::string_view Line, TErrorRec& Rec) noexcept {
    Rec = TErrorRec{};
    std::array<std::size_t, detail::ColumnTabs> Tabs{};
    if (!detail::FindColumnTabs(Line, Tabs))
        return false; // fewer than six tabs
    return detail::ParseColumns(Line, Tabs, Rec, DateTextToDayNumber);
}

} // namespace vok
