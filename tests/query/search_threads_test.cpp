// SPDX-License-Identifier: GPL-3.0-or-later
#include "query/search_threads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace vok {
namespace {

// Checks how a range of records is cut into parts, how many threads a setting stands for, and how
// work is run once for each part. Ranges are half-open, so each part begins where the one before
// it ended. RunParts hands its callback nothing but a part number, which the callback uses to find
// its own data.
TEST(SplitRecords, CutsIntoNearlyEqualPartsInOrder) {
    struct TCase {
        TRecordRange Range;
        unsigned Threads;
        std::size_t MinRecords;
        std::vector<TRecordRange> Parts;
    };
    // Records left over go one each to the first parts: 10 on 3 threads gives 4, 3 and 3. With a
    // minimum of 4, 10 records allow only two parts; 7 records under a minimum of 8 still get one.
    const TCase Cases[] = {
        {{0, 10}, 2, 1, {{0, 5}, {5, 10}}},
        {{0, 10}, 3, 1, {{0, 4}, {4, 7}, {7, 10}}},
        {{5, 12}, 4, 1, {{5, 7}, {7, 9}, {9, 11}, {11, 12}}},
        // Never more parts than records, nor parts below the minimum.
        {{0, 3}, 8, 1, {{0, 1}, {1, 2}, {2, 3}}},
        {{0, 10}, 4, 4, {{0, 5}, {5, 10}}},
        {{0, 7}, 4, 8, {{0, 7}}},
        {{0, 1}, 1, 1, {{0, 1}}},
        {{3, 3}, 4, 1, {}},
    };
    for (const TCase& Case : Cases) {
        const TSearchThreads Threads{Case.Threads, Case.MinRecords};
        EXPECT_EQ(SplitRecords(Case.Range, Threads), Case.Parts)
            << Case.Range.Begin << ".." << Case.Range.End << " on " << Case.Threads;
    }
}

TEST(ThreadCountOf, ZeroMeansTheMachinesCores) {
    EXPECT_EQ(ThreadCountOf(TSearchThreads{3}), 3u);
    // hardware_concurrency may return 0 when the number is unknown, hence the floor of 1.
    EXPECT_EQ(ThreadCountOf(TSearchThreads{0}), std::max(1u, std::thread::hardware_concurrency()));
}

TEST(RunParts, RunsEveryPartOnceOnThreadsOfTheirOwn) {
    constexpr std::size_t Parts = 6;
    std::vector<int> Runs(Parts, 0);
    std::vector<std::thread::id> Threads(Parts);
    // Each part writes only its own, already allocated element, so the vectors need no lock.
    RunParts(Parts, [&](std::size_t Part) {
        ++Runs[Part];
        Threads[Part] = std::this_thread::get_id();
    });
    EXPECT_EQ(Runs, std::vector<int>(Parts, 1));
    EXPECT_EQ(Threads[0], std::this_thread::get_id()); // the first on the calling thread
    for (std::size_t Part = 1; Part < Parts; ++Part)
        EXPECT_NE(Threads[Part], Threads[0]);
}

TEST(RunParts, RethrowsTheFirstFailureAfterAllHaveEnded) {
    std::atomic<int> Ended{0};
    try {
        RunParts(4, [&](std::size_t Part) {
            // Counted before the throw, so failing parts are included. Parts 2 and 3 both fail,
            // and the lower part number decides which exception comes out, whichever was thrown
            // first.
            ++Ended;
            if (Part >= 2)
                throw std::runtime_error("part " + std::to_string(Part));
        });
        FAIL() << "no exception";
    } catch (const std::runtime_error& Error) {
        EXPECT_STREQ(Error.what(), "part 2");
    }
    EXPECT_EQ(Ended.load(), 4);
    // With no parts the callback must not be called at all.
    RunParts(0, [](std::size_t) { FAIL(); });
}

} // namespace
} // namespace vok
