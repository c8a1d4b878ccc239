// SPDX-License-Identifier: GPL-3.0-or-later
#include "ranking.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace vok {

namespace {

// Counts of positions 0..n-1 that have been marked, by prefix.
template <typename TIndex> class TFenwick {
public:
    explicit TFenwick(std::size_t N) : Tree_(N + 1, 0) {}
    void Mark(std::size_t Position) {
        for (std::size_t I = Position + 1; I < Tree_.size(); I += I & (~I + 1))
            ++Tree_[I];
    }
    // Marked positions below End.
    std::size_t CountBelow(std::size_t End) const {
        std::size_t Sum = 0;
        for (std::size_t I = End; I > 0; I -= I & (~I + 1))
            Sum += Tree_[I];
        return Sum;
    }

private:
    std::vector<TIndex> Tree_;
};

// The final order of a sequence built by inserting elements one by one at given places, found
// after the fact: the last element inserted takes the free slot its place names, and every
// earlier one the free slot its place names among those still free.
template <typename TIndex>
std::vector<TIndex> OrderAfterInsertions(const std::vector<TIndex>& Values,
                                         const std::vector<TIndex>& Places) {
    const std::size_t N = Values.size();
    // Free-slot counts as a Fenwick tree, all free at first.
    std::vector<TIndex> Tree(N + 1, 0);
    for (std::size_t I = 1; I <= N; ++I) {
        ++Tree[I];
        if (const std::size_t Up = I + (I & (~I + 1)); Up <= N)
            Tree[Up] = static_cast<TIndex>(Tree[Up] + Tree[I]);
    }
    std::size_t TopBit = 1;
    while (TopBit * 2 <= N)
        TopBit *= 2;
    std::vector<TIndex> Order(N);
    for (std::size_t K = N; K-- > 0;) {
        // The free slot with Places[K] free slots before it.
        std::size_t Slot = 0;
        std::size_t Remaining = Places[K];
        for (std::size_t Bit = TopBit; Bit > 0; Bit /= 2) {
            if (Slot + Bit <= N && Tree[Slot + Bit] <= Remaining) {
                Slot += Bit;
                Remaining -= Tree[Slot];
            }
        }
        Order[Slot] = Values[K];
        for (std::size_t I = Slot + 1; I <= N; I += I & (~I + 1))
            --Tree[I];
    }
    return Order;
}

// TIndex holds a row number: 32 bits for any realistic summary, so a million rows cost half.
template <typename TIndex> std::vector<std::size_t> Rank(std::span<const std::int64_t> Counts) {
    const std::size_t N = Counts.size();
    std::vector<TIndex> ByCount(N);
    std::iota(ByCount.begin(), ByCount.end(), TIndex{0});
    // Larger counts first; inside a class, first-occurrence order.
    std::stable_sort(ByCount.begin(), ByCount.end(),
                     [&Counts](TIndex A, TIndex B) { return Counts[A] > Counts[B]; });

    std::vector<std::size_t> Result;
    Result.reserve(N);
    TFenwick<TIndex> Larger(N);
    for (std::size_t ClassBegin = 0; ClassBegin < N;) {
        std::size_t ClassEnd = ClassBegin;
        while (ClassEnd < N && Counts[ByCount[ClassEnd]] == Counts[ByCount[ClassBegin]])
            ++ClassEnd;
        const std::size_t Members = ClassEnd - ClassBegin;
        // The class's arrangement is kept as Shift places of left rotation of a sequence Q that
        // only grows by insertion: appending to the arrangement inserts into Q at Shift, and a
        // rotation only moves Shift. Q's order is found once all members are in.
        std::vector<TIndex> Values(Members);
        std::vector<TIndex> Places(Members);
        std::size_t Shift = 0;
        for (std::size_t I = 0; I < Members; ++I) {
            const std::size_t Position = ByCount[ClassBegin + I];
            const std::size_t NextPosition = I + 1 < Members ? ByCount[ClassBegin + I + 1] : N;
            const std::size_t Length = I + 1;
            Values[I] = static_cast<TIndex>(Position);
            Places[I] = static_cast<TIndex>(Shift);
            const std::size_t Between =
                Larger.CountBelow(NextPosition) - Larger.CountBelow(Position + 1);
            Shift = (Shift + 1 + Between % Length) % Length;
        }
        const std::vector<TIndex> Q = OrderAfterInsertions(Values, Places);
        for (std::size_t I = 0; I < Members; ++I)
            Result.push_back(Q[(Shift + I) % Members]);
        for (std::size_t I = ClassBegin; I < ClassEnd; ++I)
            Larger.Mark(ByCount[I]);
        ClassBegin = ClassEnd;
    }
    return Result;
}

} // namespace

// Why this gives the exchange sort's order: a row of count c only ever trades places with rows of
// a larger count, and every row of a larger count passes through the slots that the class of c
// holds. Walking the larger rows in first-occurrence order, each one that stands after k members
// of the class moves the first of the class's first k slots to the k-th of them: a left rotation
// of the class's first k members. Consecutive larger rows between the same two class members
// rotate the same prefix, so each gap between members is one rotation by (rows in the gap) mod k.
std::vector<std::size_t> RankByCount(std::span<const std::int64_t> Counts) {
    if (Counts.size() < std::numeric_limits<std::uint32_t>::max())
        return Rank<std::uint32_t>(Counts);
    return Rank<std::size_t>(Counts);
}

} // namespace vok
