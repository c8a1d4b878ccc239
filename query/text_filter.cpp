// SPDX-License-Identifier: GPL-3.0-or-later
#include "text_filter.h"

#include <string>

namespace vok {

// Decides whether a description passes, running the plain text finders before the pattern. A
// keyword filter has at most one finder and no pattern; a pattern filter keeps only a pointer to
// its matcher, which must outlive it.
TTextFilter TTextFilter::Keyword(std::string_view Keyword) {
    TTextFilter Filter;
    if (!Keyword.empty())
        Filter.Scan_.emplace(Keyword);
    return Filter;
}

TTextFilter TTextFilter::Pattern(const TPatternMatcher& Pattern) {
    constexpr std::size_t MostAlsoFound = 2;
    TTextFilter Filter;
    Filter.Pattern_ = &Pattern;
    const std::vector<std::string>& Literals = Pattern.Literals(); // longest first
    for (std::size_t I = 0; I < Literals.size(); ++I) {
        // One-byte runs are looked for only when they are the longest; Literals may also be empty,
        // and then the pattern alone decides.
        if (I == 0)
            Filter.Scan_.emplace(Literals[I]);
        else if (Filter.AlsoFound_.size() < MostAlsoFound && Literals[I].size() > 1)
            Filter.AlsoFound_.emplace_back(Literals[I]);
    }
    return Filter;
}

TMatchOutcome TTextFilter::Test(std::string_view Description, bool ScanFound,
                                std::optional<TPatternScratch>& Scratch) const {
    if (!ScanFound && Scan_ && !Scan_->FoundIn(Description))
        return TMatchOutcome::NoMatch;
    for (const TKeywordFinder& Also : AlsoFound_) {
        if (!Also.FoundIn(Description))
            return TMatchOutcome::NoMatch;
    }
    if (Pattern_ == nullptr)
        return TMatchOutcome::Match;
    // The scratch is built from this pattern, so a caller must not carry it over to another
    // filter.
    if (!Scratch)
        Scratch.emplace(*Pattern_);
    return Pattern_->Match(Description, *Scratch);
}

} // namespace vok
