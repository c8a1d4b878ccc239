#include "ranking.h"

#include <algorithm>
#include <numeric>

namespace vok {

namespace {

// Counts of positions 0..n-1 that have been marked, by prefix.
class TFenwick {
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
    std::vector<std::size_t> Tree_;
};

// A sequence with O(log n) split and join at any place (an implicit treap), for rotating the
// front part of a sequence that grows at its end.
class TRotatingSequence {
public:
    explicit TRotatingSequence(std::size_t Capacity) { Nodes_.reserve(Capacity); }

    void Append(std::size_t Value) {
        Nodes_.push_back({Value, NextPriority(), None, None, 1});
        Root_ = Join(Root_, static_cast<std::uint32_t>(Nodes_.size() - 1));
    }

    // Moves the first Count elements to the end.
    void RotateLeft(std::size_t Count) {
        if (Count == 0)
            return;
        auto [Front, Back] = Split(Root_, Count);
        Root_ = Join(Back, Front);
    }

    void AppendTo(std::vector<std::size_t>& Out) const {
        // In-order walk without recursion: the depth is only probably logarithmic.
        std::vector<std::uint32_t> Stack;
        std::uint32_t Node = Root_;
        while (Node != None || !Stack.empty()) {
            while (Node != None) {
                Stack.push_back(Node);
                Node = Nodes_[Node].Left;
            }
            Node = Stack.back();
            Stack.pop_back();
            Out.push_back(Nodes_[Node].Value);
            Node = Nodes_[Node].Right;
        }
    }

private:
    static constexpr std::uint32_t None = 0xFFFFFFFFu;
    struct TNode {
        std::size_t Value;
        std::uint32_t Priority;
        std::uint32_t Left;
        std::uint32_t Right;
        std::size_t Size;
    };

    std::uint32_t NextPriority() noexcept {
        Seed_ ^= Seed_ << 13;
        Seed_ ^= Seed_ >> 17;
        Seed_ ^= Seed_ << 5;
        return Seed_;
    }
    std::size_t SizeOf(std::uint32_t Node) const { return Node == None ? 0 : Nodes_[Node].Size; }
    void Update(std::uint32_t Node) {
        Nodes_[Node].Size = 1 + SizeOf(Nodes_[Node].Left) + SizeOf(Nodes_[Node].Right);
    }

    std::uint32_t Join(std::uint32_t A, std::uint32_t B) {
        if (A == None)
            return B;
        if (B == None)
            return A;
        if (Nodes_[A].Priority > Nodes_[B].Priority) {
            Nodes_[A].Right = Join(Nodes_[A].Right, B);
            Update(A);
            return A;
        }
        Nodes_[B].Left = Join(A, Nodes_[B].Left);
        Update(B);
        return B;
    }

    // The first Count elements, and the rest.
    std::pair<std::uint32_t, std::uint32_t> Split(std::uint32_t Node, std::size_t Count) {
        if (Node == None)
            return {None, None};
        if (SizeOf(Nodes_[Node].Left) >= Count) {
            auto [Front, Back] = Split(Nodes_[Node].Left, Count);
            Nodes_[Node].Left = Back;
            Update(Node);
            return {Front, Node};
        }
        auto [Front, Back] = Split(Nodes_[Node].Right, Count - SizeOf(Nodes_[Node].Left) - 1);
        Nodes_[Node].Right = Front;
        Update(Node);
        return {Node, Back};
    }

    std::vector<TNode> Nodes_;
    std::uint32_t Root_ = None;
    std::uint32_t Seed_ = 2463534242u;
};

} // namespace

// Why this gives the exchange sort's order: a row of count c only ever trades places with rows of
// a larger count, and every row of a larger count passes through the slots that the class of c
// holds. Walking the larger rows in first-occurrence order, each one that stands after k members
// of the class moves the first of the class's first k slots to the k-th of them: a left rotation
// of the class's first k members. Consecutive larger rows between the same two class members
// rotate the same prefix, so each gap between members is one rotation by (rows in the gap) mod k.
std::vector<std::size_t> RankByCount(std::span<const std::int32_t> Counts) {
    const std::size_t N = Counts.size();
    std::vector<std::size_t> ByCount(N);
    std::iota(ByCount.begin(), ByCount.end(), std::size_t{0});
    // Larger counts first; inside a class, first-occurrence order.
    std::stable_sort(ByCount.begin(), ByCount.end(),
                     [&Counts](std::size_t A, std::size_t B) { return Counts[A] > Counts[B]; });

    std::vector<std::size_t> Result;
    Result.reserve(N);
    TFenwick Larger(N);
    for (std::size_t ClassBegin = 0; ClassBegin < N;) {
        std::size_t ClassEnd = ClassBegin;
        while (ClassEnd < N && Counts[ByCount[ClassEnd]] == Counts[ByCount[ClassBegin]])
            ++ClassEnd;
        const std::size_t Members = ClassEnd - ClassBegin;
        TRotatingSequence Sequence(Members);
        for (std::size_t I = 0; I < Members; ++I) {
            const std::size_t Position = ByCount[ClassBegin + I];
            const std::size_t NextPosition = I + 1 < Members ? ByCount[ClassBegin + I + 1] : N;
            Sequence.Append(Position);
            const std::size_t Prefix = I + 1;
            const std::size_t Between =
                Larger.CountBelow(NextPosition) - Larger.CountBelow(Position + 1);
            if (Prefix >= 2)
                Sequence.RotateLeft(Between % Prefix);
        }
        Sequence.AppendTo(Result);
        for (std::size_t I = ClassBegin; I < ClassEnd; ++I)
            Larger.Mark(ByCount[I]);
        ClassBegin = ClassEnd;
    }
    return Result;
}

} // namespace vok
