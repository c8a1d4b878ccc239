// SPDX-License-Identifier: GPL-3.0-or-later
// The ordered pool that the loader, the streamed answers, the follower and the search share.
#include "log/ordered_work.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace vok::detail {
namespace {

TEST(WorkThreads, AskedOrEveryCoreAndAtLeastTwo) {
    EXPECT_EQ(WorkThreads(1), 1u);
    EXPECT_EQ(WorkThreads(3), 3u);
    EXPECT_EQ(WorkThreads(0), std::max<std::size_t>(2, std::thread::hardware_concurrency()));
    EXPECT_EQ(WorkThreads(), WorkThreads(0));
}

// Items handed out 0, 1, 2 ... are worked on out of order on several threads and committed in
// the order handed out.
TEST(RunInOrder, CommitsInTheOrderHandedOut) {
    for (const std::size_t Threads :
         {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{7}}) {
        constexpr int Items = 200;
        int Given = 0;
        std::vector<int> Committed;
        std::atomic<int> Between{0};
        const std::thread::id Caller = std::this_thread::get_id();
        RunInOrder<int, int>(
            Threads, 3,
            [&]() -> std::optional<int> {
                if (Given == Items)
                    return std::nullopt;
                return Given++;
            },
            [&](int& Item, int& Result, std::size_t Thread) {
                // Later items often finish first.
                if (Item % 5 == 0)
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                Result = Item * 2;
                EXPECT_LT(Thread, std::max<std::size_t>(Threads, 1));
            },
            [&](int& Item, int& Result) {
                EXPECT_EQ(Result, Item * 2);
                Committed.push_back(Item);
                return true;
            },
            [&] {
                EXPECT_EQ(std::this_thread::get_id(), Caller);
                ++Between;
            });
        ASSERT_EQ(Committed.size(), static_cast<std::size_t>(Items)) << Threads;
        for (int I = 0; I < Items; ++I)
            EXPECT_EQ(Committed[static_cast<std::size_t>(I)], I);
        // The caller works too (alone, when it has no helper).
        if (Threads <= 1) {
            EXPECT_EQ(Between.load(), Items);
        }
    }
}

TEST(RunInOrder, ACommitThatWantsNoMoreEndsTheRun) {
    int Given = 0;
    std::vector<int> Committed;
    RunInOrder<int, int>(
        4, 10,
        [&]() -> std::optional<int> {
            if (Given == 1000)
                return std::nullopt;
            return Given++;
        },
        [](int&, int&, std::size_t) {},
        [&](int& Item, int&) {
            Committed.push_back(Item);
            return Item < 20;
        },
        [] {});
    EXPECT_EQ(Committed.size(), 21u);
    EXPECT_EQ(Committed.back(), 20);
    // No more than the items in work at the stop were handed out after it.
    EXPECT_LE(Given, 20 + 1 + 10 + 4);
}

// The first exception, from any of the callbacks, is rethrown once every thread has ended; no
// later item is committed.
TEST(RunInOrder, RethrowsTheFirstFailureOnceAllHaveEnded) {
    for (const int Where : {0, 1, 2}) {
        int Given = 0;
        std::atomic<int> Running{0};
        int CommittedAfter = 0;
        try {
            RunInOrder<int, int>(
                3, 6,
                [&]() -> std::optional<int> {
                    if (Where == 0 && Given == 50)
                        throw std::runtime_error("next");
                    if (Given == 100)
                        return std::nullopt;
                    return Given++;
                },
                [&](int& Item, int&, std::size_t) {
                    ++Running;
                    if (Where == 1 && Item == 50)
                        throw std::runtime_error("parse");
                    --Running;
                },
                [&](int& Item, int&) {
                    if (Where == 2 && Item == 50)
                        throw std::runtime_error("commit");
                    if (Item > 50)
                        ++CommittedAfter;
                    return true;
                },
                [] {});
            ADD_FAILURE() << "no exception from " << Where;
        } catch (const std::runtime_error& Error) {
            EXPECT_STREQ(Error.what(), Where == 0 ? "next" : Where == 1 ? "parse" : "commit");
        }
        EXPECT_EQ(Running.load(), Where == 1 ? 1 : 0);
        EXPECT_EQ(CommittedAfter, 0) << Where;
    }
}

} // namespace
} // namespace vok::detail
