// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the window and the command line tell a person about a pattern that cannot be used.

#include "log/error_list.h"
#include "pattern_matcher.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace vok {

// "Invalid pattern "P": REASON at character N." (N counts the pattern's UTF-8 characters from 1;
// "at the end of the pattern" when the fault was found there).
std::string PatternErrorText(std::string_view Pattern, const TPatternError& Error);

// "Pattern "P" is too complex: matching it against record N (DATE TIME, code C) took more work
// than allowed. ..." for the record at Index of Errors.
std::string PatternTooComplexText(std::string_view Pattern, const TErrorList& Errors,
                                  std::size_t Index);
// The same for Rec, the file's record at Index (counted from 0), read without loading the file.
std::string PatternTooComplexText(std::string_view Pattern, std::size_t Index,
                                  const TErrorRec& Rec);

} // namespace vok
