// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Texts that every match of a regular expression must contain, read off the pattern's own text.

#include <string>
#include <string_view>
#include <vector>

namespace vok {

// Runs of literal bytes that any text matching Pattern (a PCRE2 pattern that compiles) holds,
// each one whole, with the ASCII letters possibly in the other case: a search may look for them
// first, with ASCII case folding, and only run the pattern on the texts that hold them all.
// Conservative: a pattern with a top-level alternation, an inline option or verb ("(?i)",
// "(?x)", "(*ACCEPT)"), quoting ("\Q") or an escape with arguments ("\x41", "\p{L}") gives none,
// and whatever is quantified, in a group or in a class is left out. Longest first.
std::vector<std::string> RequiredLiterals(std::string_view Pattern);

} // namespace vok
