// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Sharing a pass over records between the processor's cores.

#include <cstddef>
#include <functional>
#include <vector>

namespace vok {

// How many threads a search may use. Count 0 means one for each core the system reports (one
// when it reports none). A range of records is only split where every part keeps at least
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

// The thread count that Threads.Count stands for: at least 1.
unsigned ThreadCountOf(const TSearchThreads& Threads);

// Range cut into consecutive parts of nearly equal size, in order, as many as the threads allow
// and no more than keep MinRecordsPerPart each; an empty range gives no part.
std::vector<TRecordRange> SplitRecords(TRecordRange Range, const TSearchThreads& Threads);

// Runs Work(0) .. Work(Parts - 1), part 0 on the calling thread and each other part on a thread
// of its own, and returns when all have ended. A part whose thread cannot be started runs on the
// calling thread. When parts throw, the first part's exception (by part number) is rethrown after
// every part has ended.
void RunParts(std::size_t Parts, const std::function<void(std::size_t)>& Work);

} // namespace vok
