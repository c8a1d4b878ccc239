// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A detail search as a person asks for it in the window or on the command line: a code and a
// text that is either a keyword or a pattern, with everything said back to them.

#include "detail_search.h"

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>

namespace vok {

struct TDetailQuery {
    std::string_view Code;      // trimmed; empty for no filter
    std::string_view Text;      // trimmed keyword, or pattern as given; empty: no filter
    bool IsPattern = false;     // Text is a regular expression
    bool CaseSensitive = false; // a pattern's letters match only as written
    std::size_t Limit = MaxDetailRows;
    // Set from another thread, ends the search with TPassCancelled (log/pass_stop.h).
    const std::atomic<bool>* Stop = nullptr;
};

struct TDetailAnswer {
    enum class TOutcome {
        Found,      // Result and StatusText hold the answer
        BadPattern, // the pattern does not compile; Message says where and why
        TooComplex, // the pattern needed too much work on a record; Message says which
    };
    TOutcome Outcome = TOutcome::Found;
    TDetailResult Result;
    std::string StatusText; // "Out of %d errors, %d match ..." when Found
    std::string Message;    // otherwise: what to tell the person
};

// Compiles the pattern (when the text is one), searches, and words the outcome. Nothing is
// searched when the pattern does not compile; an empty pattern is no filter, as an empty keyword.
TDetailAnswer RunDetailQuery(const TErrorList& Errors, const TDateRange& Range,
                             const TDetailQuery& Query);

} // namespace vok
