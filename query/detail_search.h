#pragma once
// The records of a period that match an error code and/or a keyword.

#include "log/error_list.h"
#include "period.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vok {

inline constexpr std::size_t MaxDetailRows = 100000;

struct TDetailResult {
    std::int32_t InRangeCount = 0;  // records of the period
    std::int32_t MatchCount = 0;    // of those, the ones that pass both filters
    std::vector<std::size_t> Shown; // indices of the first matches in file order, at most Limit
};

// Code: exact bytes of CodeText (case-sensitive, untrimmed record text); empty lets all through.
// Keyword: found anywhere in the Description with ASCII-only case folding; empty lets all through.
// Both filters are taken as given: the caller trims them (TrimBlanks). Limit 0 means no limit.
TDetailResult SearchDetails(const TErrorList& Errors, const TDateRange& Range,
                            std::string_view Code, std::string_view Keyword,
                            std::size_t Limit = MaxDetailRows);

// "no filter", "error code C", "keyword "K"", or "error code C and keyword "K"".
std::string FilterDescription(std::string_view Code, std::string_view Keyword);

// "Out of %d errors, %d match %s", with " (showing first %d)" (Limit) when more matched than
// Limit; Limit 0 means no limit.
std::string DetailStatusText(const TDetailResult& Result, std::string_view FilterText,
                             std::size_t Limit = MaxDetailRows);

} // namespace vok
