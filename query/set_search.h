// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The detail search over a log set: the counts of every file together, and the matching records
// in the set's time order (as one file holding them all in time order lists them), or machine by
// machine.

#include "log_set.h"
#include "period.h"
#include "set_reading.h"
#include "set_summary.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vok {

class TPatternMatcher;

struct TSetMatch {
    TSetPlace Place;
    std::uint32_t Machine = 0;
    std::string Line; // the record's line, without its end
};

struct TSetSearchResult {
    std::int64_t InRange = 0;
    std::int64_t Matches = 0;
    std::vector<TSkippedFile> Skipped;
    // The pattern was too complex for a record: nothing was shown, the counts are not to be.
    bool TooComplex = false;
};

// Takes rows to show, in order; called once or several times, only once every file has been read.
using TShowSetRows = std::function<void(const std::vector<TSetMatch>& Rows)>;

struct TSetSearchQuery {
    TDateRange Range;
    std::string_view Code;    // exact code text; empty for any
    std::string_view Keyword; // in the description, ASCII letters in either case; empty for any
    const TPatternMatcher* Pattern = nullptr; // in place of the keyword, when given
    std::size_t Limit = 0;                    // rows shown at most; 0 for all
    bool ByMachine = false;                   // rows machine by machine, each in time order
};

// Reads every file of Set and shows the first Limit matches in order. A pattern too complex for
// a record shows nothing and says so in Result.TooComplex. At most MaxDetailRows
// rows are held at once: more are shown by reading the set again for the next ones. The failure
// that ends the answer, or nullopt.
std::optional<std::string> SearchLogSet(const TLogSet& Set, const TSetSearchQuery& Query,
                                        const TSetReadOptions& Options, TSetSearchResult& Result,
                                        const TShowSetRows& Show);

} // namespace vok
