// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The records of a period that match an error code and/or a keyword or a pattern.

#include "log/error_list.h"
#include "period.h"
#include "search_threads.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vok {

class TPatternMatcher;

inline constexpr std::size_t MaxDetailRows = 100000;

struct TDetailResult {
    std::int32_t InRangeCount = 0;  // records of the period
    std::int32_t MatchCount = 0;    // of those, the ones that pass both filters
    std::vector<std::size_t> Shown; // indices of the first matches in file order, at most Limit
    // A pattern search only: the record on which the pattern needed more than its bounded work.
    // The search then stopped, and the counts and rows above are incomplete: not to be shown.
    std::optional<std::size_t> TooComplexAt;
};

// Code: exact bytes of CodeText (case-sensitive, untrimmed record text); empty lets all through.
// Keyword: found anywhere in the Description with ASCII-only case folding; empty lets all through.
// Both filters are taken as given: the caller trims them (TrimBlanks). Limit 0 means no limit.
// A search with a keyword shares the records out between threads (see TSearchThreads); the
// result is the same whatever their number. Stop, when set (log/pass_stop.h), ends the search
// within one chunk of the list (of every thread's share) by throwing TPassCancelled.
TDetailResult SearchDetails(const TErrorList& Errors, const TDateRange& Range,
                            std::string_view Code, std::string_view Keyword,
                            std::size_t Limit = MaxDetailRows, const TSearchThreads& Threads = {},
                            const std::atomic<bool>* Stop = nullptr);

// As above with a pattern in place of the keyword: a record matches when the pattern matches
// anywhere in its Description (see TPatternMatcher). When the pattern is too complex for a record
// the result says so in TooComplexAt.
TDetailResult SearchDetails(const TErrorList& Errors, const TDateRange& Range,
                            std::string_view Code, const TPatternMatcher& Pattern,
                            std::size_t Limit = MaxDetailRows, const TSearchThreads& Threads = {},
                            const std::atomic<bool>* Stop = nullptr);

// How the description's filter was given.
enum class TTextFilterKind { Keyword, Pattern, CaseSensitivePattern };

// "no filter", "error code C", "keyword "K"", or "error code C and keyword "K""; a pattern is
// named "pattern "P"" (or "case-sensitive pattern "P"") in place of the keyword.
std::string FilterDescription(std::string_view Code, std::string_view Text,
                              TTextFilterKind Kind = TTextFilterKind::Keyword);

// "Out of %d errors, %d match %s", with " (showing first %d)" (Limit) when more matched than
// Limit; Limit 0 means no limit.
std::string DetailStatusText(const TDetailResult& Result, std::string_view FilterText,
                             std::size_t Limit = MaxDetailRows);

} // namespace vok
