#pragma once
// The column rules of an ERRORS line, once the six column tabs are known. Shared by
// ParseErrorLine and the loader, whose scanner finds the tabs while it looks for line ends.

#include "error_record.h"

#include <array>
#include <cstddef>

namespace vok::detail {

inline constexpr std::size_t ColumnTabs = 6;

// Tabs[k] is the offset in Line of the (k+1)-th tab. Rec must be reset by the caller.
bool ParseColumns(std::string_view Line, const std::array<std::size_t, ColumnTabs>& Tabs,
                  TErrorRec& Rec) noexcept;

} // namespace vok::detail
