// SPDX-License-Identifier: GPL-3.0-or-later
// The counters the health tally is built of, where a fault would not show in the figures of a
// usual log: keys on either side of zero and of a page's edge, tallies added page to page, and a
// flood's count of a code beyond what 32 bits hold.

#include "query/flood_windows.h"
#include "query/key_counts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace vok::detail {
namespace {

using TCounted = std::vector<std::pair<std::int64_t, std::int64_t>>;

TCounted Listed(const TKeyCounts& Counts) {
    TCounted Seen;
    Counts.ForEach([&](std::int64_t Key, std::int64_t Count) { Seen.emplace_back(Key, Count); });
    return Seen;
}

TEST(KeyCounts, KeysComeInOrderWithTheirCountsAcrossPagesAndZero) {
    // Pages met out of order, negative keys (a page below zero), page edges, a key far away.
    const std::vector<std::int64_t> Keys = {
        130,      -1, 0, 63, 64, -64, -65, 1000000,         127, 63, 130, -1, 128, -6400, 1LL << 40,
        -1000000, 0,  5, 5,  5,  -65, 64,  (1LL << 40) + 63};
    TKeyCounts Counts;
    std::map<std::int64_t, std::int64_t> Expected;
    for (const std::int64_t Key : Keys) {
        ++Counts.At(Key);
        ++Expected[Key];
    }
    EXPECT_EQ(Listed(Counts), TCounted(Expected.begin(), Expected.end()));
}

TEST(KeyCounts, AddedTalliesSumKeyByKeyAndClearForgetsAll) {
    TKeyCounts A;
    TKeyCounts B;
    std::map<std::int64_t, std::int64_t> Expected;
    for (std::int64_t Key = -300; Key < 300; Key += 7) {
        A.At(Key) += 2;
        Expected[Key] += 2;
    }
    for (std::int64_t Key = -1000; Key < 1000; Key += 13) {
        B.At(Key) += 3;
        Expected[Key] += 3;
    }
    A.Add(B);
    EXPECT_EQ(Listed(A), TCounted(Expected.begin(), Expected.end()));
    A.Clear();
    ++A.At(-5);
    EXPECT_EQ(Listed(A), (TCounted{{-5, 1}}));
}

TEST(RunCodeCounts, CountsBeyondThirtyTwoBitsAreKeptWhole) {
    constexpr std::int64_t Large = (std::int64_t{1} << 33) + 12345;
    TRunCodeCounts Run;
    const std::vector<TCodeCount> Codes = {{7, Large}, {2, 1}, {7, 5}};
    Run.Add(Codes);
    TRunCodes Kept;
    Run.MoveInto(Kept);
    std::map<std::uint32_t, std::int64_t> Summed;
    for (const auto& [Code, Count] : Kept)
        Summed[Code] += Count;
    EXPECT_EQ(Summed, (std::map<std::uint32_t, std::int64_t>{{2, 1}, {7, Large + 5}}));
}

} // namespace
} // namespace vok::detail
