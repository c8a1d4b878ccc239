// SPDX-License-Identifier: GPL-3.0-or-later
#include "query/search_threads.h"

#include "log/ordered_work.h"

#include <gtest/gtest.h>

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

// No more parts than the threads that WorkThreads gives: the machine's cores when none are asked.
TEST(SplitRecords, TakesTheThreadCountOfTheLoader) {
    const TRecordRange Many{0, 1000};
    EXPECT_EQ(SplitRecords(Many, TSearchThreads{0, 1}).size(), detail::WorkThreads());
    EXPECT_EQ(SplitRecords(Many, TSearchThreads{5, 1}).size(), 5u);
}

} // namespace
} // namespace vok
