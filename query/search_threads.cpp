// SPDX-License-Identifier: GPL-3.0-or-later
#include "search_threads.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <thread>

namespace vok {

// Cuts a record range into consecutive parts and runs one call of the work for each part number,
// part 0 on the calling thread. The thread count limits the split alone: the runner tries to start
// a thread for every further part it is given, so the limit holds only for a part count taken from
// the split.
unsigned ThreadCountOf(const TSearchThreads& Threads) {
    if (Threads.Count != 0)
        return Threads.Count;
    return std::max(1u, std::thread::hardware_concurrency());
}

std::vector<TRecordRange> SplitRecords(TRecordRange Range, const TSearchThreads& Threads) {
    std::vector<TRecordRange> Parts;
    const std::size_t Size = Range.size();
    if (Size == 0)
        return Parts;
    const std::size_t MinSize = std::max<std::size_t>(Threads.MinRecordsPerPart, 1);
    // 200000 records with a minimum of 65536 and 8 threads give 200000 / 65536 = 3 parts, of
    // 66667, 66667 and 66666; a range below the minimum gives 0, raised to 1.
    const std::size_t Count =
        std::clamp<std::size_t>(Size / MinSize, 1, std::max(1u, ThreadCountOf(Threads)));
    Parts.reserve(Count);
    // The first Size % Count parts take one record more.
    const std::size_t Base = Size / Count;
    const std::size_t Longer = Size % Count;
    std::size_t Begin = Range.Begin;
    for (std::size_t Part = 0; Part < Count; ++Part) {
        const std::size_t End = Begin + Base + (Part < Longer ? 1 : 0);
        Parts.push_back({Begin, End});
        Begin = End;
    }
    return Parts;
}

void RunParts(std::size_t Parts, const std::function<void(std::size_t)>& Work) {
    if (Parts == 0)
        return;
    // Each part writes only its own slot, and the slots are read after the joins, so no lock is
    // needed.
    std::vector<std::exception_ptr> Failures(Parts);
    const auto RunOne = [&](std::size_t Part) {
        try {
            Work(Part);
        } catch (...) {
            Failures[Part] = std::current_exception();
        }
    };
    std::vector<std::thread> Threads;
    // An exception leaving the loop below would destroy running threads unjoined, which ends the
    // process.
    Threads.reserve(Parts - 1);
    std::vector<std::size_t> Inline;
    Inline.reserve(Parts); // nothing may throw once a thread runs
    for (std::size_t Part = 1; Part < Parts; ++Part) {
        try {
            Threads.emplace_back(RunOne, Part);
        } catch (const std::system_error&) {
            Inline.push_back(Part); // no thread to be had: the calling thread does it
        }
    }
    RunOne(0);
    for (const std::size_t Part : Inline)
        RunOne(Part);
    for (std::thread& Thread : Threads)
        Thread.join();
    for (const std::exception_ptr& Failure : Failures) {
        if (Failure)
            std::rethrow_exception(Failure);
    }
}

} // namespace vok
