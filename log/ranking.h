// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The order of the summary rows.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vok {

// The order in which the rows end after this exchange sort, which decides how rows of equal
// count stand (they do not in general keep their first-occurrence order):
//   for i in 0 .. n-2: for j in i+1 .. n-1: if Counts[j] > Counts[i]: swap rows i and j
// That loop is quadratic in the number of rows; this gives the same order in O(n log n).
// Result[k] is the index (into Counts) of the row that ends at place k.
std::vector<std::size_t> RankByCount(std::span<const std::int64_t> Counts);

} // namespace vok
