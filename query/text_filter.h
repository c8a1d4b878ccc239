// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The description test of a search read straight from files: a keyword, or a pattern with the
// byte runs every match holds looked for first.

#include "keyword_finder.h"
#include "pattern_matcher.h"

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace vok {

class TTextFilter {
public:
    // Empty: every description passes.
    static TTextFilter Keyword(std::string_view Keyword);
    // The longest run every match holds is the one scanned for (Scan), up to two more are looked
    // for before the pattern runs: most descriptions are ruled out without it.
    static TTextFilter Pattern(const TPatternMatcher& Pattern);

    // The text a description must hold first, null when none: a search may look for it over many
    // records at once and call Test with ScanFound.
    const TKeywordFinder* Scan() const noexcept { return Scan_ ? &*Scan_ : nullptr; }
    const TPatternMatcher* Matcher() const noexcept { return Pattern_; }

    // Whether Description passes; ScanFound: it is known to hold Scan. Scratch is made on first
    // use, one for each thread.
    TMatchOutcome Test(std::string_view Description, bool ScanFound,
                       std::optional<TPatternScratch>& Scratch) const;

private:
    std::optional<TKeywordFinder> Scan_;
    std::vector<TKeywordFinder> AlsoFound_;
    const TPatternMatcher* Pattern_ = nullptr;
};

} // namespace vok
