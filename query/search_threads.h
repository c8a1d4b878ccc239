// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Cutting a pass over records into parts for the processor's cores; detail::RunInOrder
// (log/ordered_work.h) runs them.

#include <cstddef>
#include <vector>

namespace vok {

// How many threads a search may use: Count as detail::WorkThreads (log/ordered_work.h) takes it,
// 0 for the machine's cores. A range of records is only split where every part keeps at least
// MinRecordsPerPart records, so small inputs stay on the calling thread.
struct TSearchThreads {
    unsigned Count = 0;
    std::size_t MinRecordsPerPart = std::size_t{1} << 16;
};

// The records [Begin, End).
struct TRecordRange {
    std::size_t Begin = 0;
    std::size_t End = 0;

    std::size_t size() const noexcept { return End - Begin; }
    bool operator==(const TRecordRange&) const = default;
};

// Range cut into consecutive parts of nearly equal size, in order, as many as the threads allow
// and no more than keep MinRecordsPerPart each; an empty range gives no part.
std::vector<TRecordRange> SplitRecords(TRecordRange Range, const TSearchThreads& Threads);

} // namespace vok
