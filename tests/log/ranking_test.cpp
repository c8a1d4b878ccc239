// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/ranking.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <utility>

namespace vok {
namespace {

// The exchange sort, literally: the order RankByCount must reproduce.
std::vector<std::size_t> ExchangeSortOracle(const std::vector<std::int64_t>& Counts) {
    std::vector<std::size_t> Rows(Counts.size());
    std::iota(Rows.begin(), Rows.end(), std::size_t{0});
    // A swap happens at once whenever a later row has a strictly greater count, so equal counts
    // can change places. With counts 1, 1, 2 the first pass swaps rows 0 and 2 and gives 2, 1, 0,
    // where row 1 now stands before row 0; a stable sort would give 2, 0, 1. Writing I + 1 < size
    // rather than I < size - 1 keeps an empty input from wrapping around.
    for (std::size_t I = 0; I + 1 < Rows.size(); ++I)
        for (std::size_t J = I + 1; J < Rows.size(); ++J)
            if (Counts[Rows[J]] > Counts[Rows[I]])
                std::swap(Rows[I], Rows[J]);
    return Rows;
}

struct RankCase {
    std::vector<std::int64_t> Counts;
    // Indices into Counts, best rank first, not the rank of each row.
    std::vector<std::size_t> Expected;
};

class RankByCountExamples : public ::testing::TestWithParam<RankCase> {};

TEST_P(RankByCountExamples, GivesTheExchangeSortOrder) {
    EXPECT_EQ(RankByCount(GetParam().Counts), GetParam().Expected);
}

// Rows named A, B, C, D by first occurrence.
INSTANTIATE_TEST_SUITE_P(
    Cases, RankByCountExamples,
    ::testing::Values(RankCase{{}, {}}, RankCase{{5}, {0}},
                      RankCase{{1, 1, 2}, {2, 1, 0}},       // C 2, B 1, A 1
                      RankCase{{1, 2, 1, 2}, {1, 3, 2, 0}}, // B 2, D 2, C 1, A 1
                      RankCase{{2, 1, 1, 3}, {3, 0, 2, 1}}, // D 3, A 2, C 1, B 1
                      RankCase{{4, 4, 4, 4}, {0, 1, 2, 3}}  // all equal keep their order
                      ));

TEST(RankByCount, AgreesWithTheExchangeSortOnRandomInputsWithHeavyTies) {
    std::mt19937 Random(20261216);
    for (int Round = 0; Round < 3000; ++Round) {
        // N may be 0, so the empty input is drawn too; the + 2 below keeps the upper bound of
        // Spread at 2 or more, a valid range even then.
        const std::size_t N = std::uniform_int_distribution<std::size_t>(0, 60)(Random);
        // From two distinct counts up to (nearly) all distinct.
        const int Spread = std::uniform_int_distribution<int>(1, static_cast<int>(N) + 2)(Random);
        std::vector<std::int64_t> Counts(N);
        for (auto& C : Counts)
            C = std::uniform_int_distribution<std::int32_t>(1, Spread)(Random);
        // A quarter of the rounds are sorted ascending, a quarter descending, and the rest stay as
        // drawn.
        switch (Round % 4) {
        case 1:
            std::sort(Counts.begin(), Counts.end());
            break;
        case 2:
            std::sort(Counts.rbegin(), Counts.rend());
            break;
        default:
            break;
        }
        ASSERT_EQ(RankByCount(Counts), ExchangeSortOracle(Counts)) << "round " << Round;
    }
}

TEST(RankByCount, AgreesWithTheExchangeSortOnLargerInputs) {
    std::mt19937 Random(7);
    // The oracle compares every pair, about two million for 2000 rows, which limits the sizes
    // here. A spread of 2 makes huge groups of ties, while 5000 leaves many counts distinct.
    for (const std::size_t N : {500u, 2000u}) {
        for (const int Spread : {2, 10, 100, 5000}) {
            std::vector<std::int64_t> Counts(N);
            for (auto& C : Counts)
                C = std::uniform_int_distribution<std::int32_t>(1, Spread)(Random);
            ASSERT_EQ(RankByCount(Counts), ExchangeSortOracle(Counts)) << N << " " << Spread;
        }
    }
}

} // namespace
} // namespace vok
