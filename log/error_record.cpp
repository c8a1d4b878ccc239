// SPDX-License-Identifier: GPL-3.0-or-later
#include "error_record.h"

#include "day_number.h"
#include "line_format.h"
#include "numbers.h"

#include <cstring>

namespace vok {

// Walks the line once to find the six tabs that part its columns, then leaves validating them and
// filling Rec to detail::ParseColumns.
bool ParseErrorLine(std::string_view Line, TErrorRec& Rec) noexcept {
    Rec = TErrorRec{};
    std::array<std::size_t, detail::ColumnTabs> Tabs{};
    std::size_t From = 0;
    for (std::size_t& Tab : Tabs) {
        // An empty line, or one whose last byte was the tab just found, leaves nothing to search.
        const void* Found = From < Line.size()
                                ? std::memchr(Line.data() + From, '\t', Line.size() - From)
                                : nullptr;
        if (!Found)
            return false; // fewer than six tabs
        Tab = static_cast<std::size_t>(static_cast<const char*>(Found) - Line.data());
        From = Tab + 1;
    }
    return detail::ParseColumns(Line, Tabs, Rec, DateTextToDayNumber);
}

} // namespace vok
