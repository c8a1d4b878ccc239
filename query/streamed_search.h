// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The detail search straight from an ERRORS file, read in constant memory: what `vok search`
// needs, without loading the file.

#include "detail_search.h"

#include "log/error_list.h"
#include "log/follow.h"
#include "log/open_refusal.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace vok {

class TPatternMatcher;

// Takes rows to show, in file order. Their views live for the call only: a record's line is held
// once, by the search, however long it is.
using TShowRows = std::function<void(std::span<const TErrorRec> Rows)>;

// What LoadErrorsFile and then SearchDetails(Errors, Range, Code, Keyword, Limit) give, the same
// counts and the same rows in the same order, but the file is read through a few buffers and
// only the rows to show are kept. Show is called, once or several times, only when the whole
// file has proved valid: nothing is shown for a file that fails to load. When more rows are to
// be shown than are kept in memory (MaxDetailRows), the file is read a second time to show them.
// True when the file loaded, with the counts in Result (Shown stays empty); otherwise ErrMsg
// holds the loader's message, byte for byte. Throws TReadError as the loader does.
// With Followed, the file is taken as a live log (shared with its writer, read up to its last
// complete line, as LoadErrorsFile in TLoadMode::Live), and Followed gets the place to follow it
// on from (as FollowPositionOf gives it after such a load) and the number of its records.
// Stop, when set, ends the reading with TLoadCancelled. Refusal, when given, tells why the file
// was not opened, as the loader's.
struct TFollowedLog {
    TFollowPosition Position;
    std::size_t Records = 0;
};
bool SearchErrorsFile(const std::string& FileName, const TDateRange& Range, std::string_view Code,
                      std::string_view Keyword, std::size_t Limit, TDetailResult& Result,
                      std::string& ErrMsg, const TShowRows& Show, TFollowedLog* Followed = nullptr,
                      const std::atomic<bool>* Stop = nullptr, TOpenRefusal* Refusal = nullptr);

// As above with a pattern in place of the keyword: what LoadErrorsFile and then
// SearchDetails(Errors, Range, Code, Pattern, Limit) give. When the pattern is too complex for a
// record (the first one in file order for which it is), the result is true, Result holds only
// TooComplexAt, ErrMsg the message that names the record (PatternTooComplexText), and nothing is
// shown; a file that fails to load fails as above, wherever its bad line lies. Followed as above.
bool SearchErrorsFile(const std::string& FileName, const TDateRange& Range, std::string_view Code,
                      const TPatternMatcher& Pattern, std::size_t Limit, TDetailResult& Result,
                      std::string& ErrMsg, const TShowRows& Show, TFollowedLog* Followed = nullptr,
                      const std::atomic<bool>* Stop = nullptr, TOpenRefusal* Refusal = nullptr);

} // namespace vok
