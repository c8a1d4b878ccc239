// SPDX-License-Identifier: GPL-3.0-or-later
#include "search_threads.h"

#include "log/ordered_work.h"

#include <algorithm>

namespace vok {

// Fixes the number of parts first, then moves a running Begin across the range, so parts meet
// without gap or overlap.
std::vector<TRecordRange> SplitRecords(TRecordRange Range, const TSearchThreads& Threads) {
    std::vector<TRecordRange> Parts;
    const std::size_t Size = Range.size();
    if (Size == 0)
        return Parts;
    // A minimum of 0 would divide by zero below.
    const std::size_t MinSize = std::max<std::size_t>(Threads.MinRecordsPerPart, 1);
    // A range shorter than MinSize gives 0 here, raised to one part; std::clamp needs an upper
    // bound of at least 1.
    const std::size_t Count =
        std::clamp<std::size_t>(Size / MinSize, 1, detail::WorkThreads(Threads.Count));
    Parts.reserve(Count);
    // The first Size % Count parts take one record more.
    const std::size_t Base = Size / Count;
    const std::size_t Longer = Size % Count;
    std::size_t Begin = Range.Begin;
    for (std::size_t Part = 0; Part < Count; ++Part) {
        // Records [0, 10) in 3 parts give [0, 4), [4, 7), [7, 10).
        const std::size_t End = Begin + Base + (Part < Longer ? 1 : 0);
        Parts.push_back({Begin, End});
        Begin = End;
    }
    return Parts;
}

} // namespace vok
