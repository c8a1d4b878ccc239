// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Work items done on several threads and taken in the order they were handed out: the way a file
// is parsed on every core and still read as one sequence of lines, and a list searched on every
// core and its matches still told in file order.

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace vok::detail {

// How many threads a pass over a file or a list shares its work between: Asked when it is not 0,
// else one for each core the system reports, and at least two. The one rule for the loader, the
// streamed answers, the follower and the search.
inline std::size_t WorkThreads(std::size_t Asked = 0) noexcept {
    return Asked != 0 ? Asked : std::max<std::size_t>(2, std::thread::hardware_concurrency());
}

// Runs on Threads threads, the caller's among them:
//   Next()                      hands out the next item, or nullopt when there is none; one
//                               call at a time, in order;
//   Parse(Item, Result, Thread) in parallel, Thread numbering the thread from 0 (the caller);
//   Commit(Item, Result)        one call at a time, in the order the items were handed out,
//                               while the other threads go on;
//                               false when no later item is wanted (Next is not called again
//                               and items already handed out are dropped unseen);
//   Between()                   on the caller's thread after each of its items.
// At most Ahead items (at least one) are handed out and not yet committed. Results are reused
// from item to item. The first exception thrown by any of them stops the handing out and is
// rethrown here once every thread has ended. A thread that the system cannot start leaves its
// share to the others.
template <typename TItem, typename TResult, typename TNext, typename TParse, typename TCommit,
          typename TBetween>
void RunInOrder(std::size_t Threads, std::size_t Ahead, TNext&& Next, TParse&& Parse,
                TCommit&& Commit, TBetween&& Between) {
    Ahead = std::max<std::size_t>(Ahead, 1);
    struct TSlot {
        TItem Item{};
        TResult Result{};
    };
    std::mutex HandOut; // Next, and the count of items handed out
    std::mutex Done;    // Commit and the slots waiting for it
    std::condition_variable Committed;
    std::atomic<bool> Exhausted{false}; // Next had no more
    std::atomic<bool> Stopped{false};   // Commit wanted no more, or something threw
    std::size_t Given = 0;              // guarded by HandOut and Done
    std::size_t NextCommit = 0;         // guarded by Done
    bool Committing = false;            // a thread commits; guarded by Done
    std::map<std::size_t, std::unique_ptr<TSlot>> Waiting; // guarded by Done
    std::vector<std::unique_ptr<TSlot>> Spare;             // guarded by Done
    std::exception_ptr Error;                              // guarded by Done

    const auto Fail = [&](std::exception_ptr Caught) {
        const std::lock_guard Lock(Done);
        if (!Error)
            Error = Caught;
        Stopped = true;
        Committed.notify_all();
    };

    const auto Work = [&](std::size_t Thread) {
        for (;;) {
            std::unique_ptr<TSlot> Slot;
            std::size_t Index = 0;
            try {
                const std::lock_guard Lock(HandOut);
                {
                    std::unique_lock Wait(Done);
                    Committed.wait(
                        Wait, [&] { return Stopped || Exhausted || Given - NextCommit < Ahead; });
                    if (Stopped || Exhausted)
                        return;
                    if (!Spare.empty()) {
                        Slot = std::move(Spare.back());
                        Spare.pop_back();
                    }
                }
                if (!Slot)
                    Slot = std::make_unique<TSlot>();
                std::optional<TItem> Item = Next();
                if (!Item) {
                    Exhausted = true;
                    const std::lock_guard Wake(Done);
                    Committed.notify_all();
                    return;
                }
                Slot->Item = std::move(*Item);
                const std::lock_guard Count(Done);
                Index = Given++;
            } catch (...) {
                Fail(std::current_exception());
                return;
            }
            try {
                Parse(Slot->Item, Slot->Result, Thread);
            } catch (...) {
                Fail(std::current_exception());
                return;
            }
            try {
                std::unique_lock Lock(Done);
                Waiting.emplace(Index, std::move(Slot));
                // One thread commits at a time, and without the lock: the other threads go on
                // parsing and handing out meanwhile rather than queue behind a long commit. The
                // committer takes every item that became due while it committed.
                if (!Committing) {
                    Committing = true;
                    for (auto First = Waiting.begin();
                         First != Waiting.end() && First->first == NextCommit;
                         First = Waiting.begin()) {
                        std::unique_ptr<TSlot> Ready = std::move(First->second);
                        Waiting.erase(First);
                        if (!Stopped) {
                            Lock.unlock();
                            const bool Wanted = Commit(Ready->Item, Ready->Result);
                            Lock.lock();
                            if (!Wanted)
                                Stopped = true;
                        }
                        ++NextCommit;
                        Spare.push_back(std::move(Ready));
                        Committed.notify_all();
                    }
                    Committing = false;
                }
                Committed.notify_all();
            } catch (...) {
                Fail(std::current_exception());
                return;
            }
            if (Thread == 0)
                Between();
        }
    };

    std::vector<std::thread> Helpers;
    try {
        Helpers.reserve(Threads > 0 ? Threads - 1 : 0);
        for (std::size_t T = 1; T < Threads; ++T)
            Helpers.emplace_back(Work, T);
    } catch (const std::system_error&) {
        // No more threads to be had: those running do the work.
    } catch (...) {
        Fail(std::current_exception());
    }
    Work(0);
    for (std::thread& Helper : Helpers)
        Helper.join();
    if (Error)
        std::rethrow_exception(Error);
}

} // namespace vok::detail
