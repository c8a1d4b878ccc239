// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What `vok trend` shows, for one file and for a set alike: the code columns it draws
// and the texts it ends with.

#include "log/summary.h"
#include "query/period.h"
#include "query/trend.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace vok::cli {

inline constexpr std::uint32_t NoGroup = std::numeric_limits<std::uint32_t>::max();

struct TTrendColumnsChosen {
    std::vector<std::uint32_t> Groups; // NoGroup for a code that no record of the tally has
    std::vector<std::string> Titles;
};

// The codes named with --code, in their order, each its own group of Tally (a file's or a set's
// trend tally; the command line has refused two that name one code).
template <typename TTally>
TTrendColumnsChosen NamedColumns(const TTally& Tally, const std::vector<std::string>& Codes) {
    TTrendColumnsChosen Chosen;
    for (const std::string& Code : Codes) {
        Chosen.Groups.push_back(Tally.FindGroup(Code));
        Chosen.Titles.push_back(Code);
    }
    return Chosen;
}

// The period's most frequent codes, the Shown rows of its summary, as groups of Tally.
template <typename TTally>
TTrendColumnsChosen TopColumns(const TTally& Tally, const TSummaryList& Summary,
                               const std::vector<std::size_t>& Shown) {
    TTrendColumnsChosen Chosen;
    for (const std::size_t Row : Shown) {
        Chosen.Groups.push_back(Tally.FindGroup(Summary[Row].CodeText));
        Chosen.Titles.emplace_back(Summary[Row].CodeText);
    }
    return Chosen;
}

std::string TooManyBucketsText(const TTrend& Trend);
std::string TrendStatusText(const TTrend& Trend);

} // namespace vok::cli
