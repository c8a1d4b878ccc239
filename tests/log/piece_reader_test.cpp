// SPDX-License-Identifier: GPL-3.0-or-later
// The threaded piece reader, in both of its ways: through a ring of buffers (the streamed
// answers) and into one block (the loader).
#include "log/byte_source.h"
#include "log/loader.h"
#include "log/piece_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace vok::detail {
namespace {

std::string Pattern(std::size_t Size) {
    std::string Bytes(Size, '\0');
    for (std::size_t I = 0; I < Size; ++I)
        Bytes[I] = static_cast<char>('a' + (I * 7 + I / 13) % 26);
    return Bytes;
}

struct TSourceScript {
    std::string Bytes;
    std::uint64_t ClaimedSize = 0;
    std::size_t MostPerRead = static_cast<std::size_t>(-1); // short reads
    std::size_t FailAt = static_cast<std::size_t>(-1);      // a read error from here on
    bool UpperBound = false;                                // converted text: its size is a bound
    bool ChangedAtEnd = false;                              // CheckUnchanged finds a change
};

class TScriptedSource final : public TByteSource {
public:
    explicit TScriptedSource(TSourceScript Script) : S_(std::move(Script)) {}
    std::uint64_t Size() const noexcept override { return S_.ClaimedSize; }
    std::size_t Read(char* Buffer, std::size_t Count) override {
        if (Served_ >= S_.FailAt)
            throw TReadError("Input/output error");
        const std::size_t Give =
            std::min({Count, S_.MostPerRead, S_.Bytes.size() - Served_, S_.FailAt - Served_});
        std::memcpy(Buffer, S_.Bytes.data() + Served_, Give);
        Served_ += Give;
        return Give;
    }
    void CheckUnchanged() override {
        ++Checks;
        if (S_.ChangedAtEnd)
            throw TFileChangedError();
    }
    bool SizeIsUpperBound() const noexcept override { return S_.UpperBound; }

    int Checks = 0;

private:
    TSourceScript S_;
    std::size_t Served_ = 0;
};

// Everything the reader hands out, each piece let go once copied; the piece sizes seen.
std::string ReadRing(TScriptedSource& Source, std::size_t PieceSize, std::size_t Buffers,
                     std::vector<std::size_t>* Sizes = nullptr) {
    TPieceReader Reader(Source, PieceSize, Buffers);
    std::string Read;
    while (const std::optional<TPieceReader::TPiece> Piece = Reader.Next()) {
        Read.append(Piece->Data, Piece->Size);
        if (Sizes)
            Sizes->push_back(Piece->Size);
        Reader.Release(Piece->Buffer);
    }
    EXPECT_EQ(Reader.BytesRead(), Read.size());
    return Read;
}

// Everything read into a block, and how much the pieces said had arrived.
std::string ReadBlock(TScriptedSource& Source, std::size_t PieceSize) {
    std::string Block(static_cast<std::size_t>(Source.Size()), '\0');
    TPieceReader Reader(Source, TPieceReader::TIntoBlock{Block.data(), PieceSize});
    std::size_t Arrived = 0;
    while (const std::optional<TPieceReader::TPiece> Piece = Reader.Next()) {
        // Each piece follows the one before it in the block.
        EXPECT_EQ(Piece->Data, Block.data() + Arrived);
        Arrived += Piece->Size;
        EXPECT_EQ(Reader.BytesRead(), Arrived);
    }
    Block.resize(Arrived);
    return Block;
}

TEST(PieceReader, RingHandsOutEveryByteInOrderInFullPiecesDespiteShortReads) {
    const std::string Bytes = Pattern(100000);
    for (const std::size_t Most : {std::size_t{1} << 30, std::size_t{7}}) {
        TScriptedSource Source({Bytes, Bytes.size(), Most});
        std::vector<std::size_t> Sizes;
        EXPECT_EQ(ReadRing(Source, 4096, 3, &Sizes), Bytes);
        ASSERT_EQ(Sizes.size(), (Bytes.size() + 4095) / 4096);
        for (std::size_t K = 0; K + 1 < Sizes.size(); ++K)
            EXPECT_EQ(Sizes[K], 4096u);
        EXPECT_EQ(Source.Checks, 1);
    }
}

TEST(PieceReader, BlockTakesEveryByteInPlaceDespiteShortReads) {
    const std::string Bytes = Pattern(1000003);
    for (const std::size_t Most : {std::size_t{1} << 30, std::size_t{1000}}) {
        TScriptedSource Source({Bytes, Bytes.size(), Most});
        EXPECT_EQ(ReadBlock(Source, 65536), Bytes);
        EXPECT_EQ(Source.Checks, 1);
    }
}

TEST(PieceReader, NothingToReadIsNoPiece) {
    TScriptedSource Ring({"", 0});
    EXPECT_EQ(ReadRing(Ring, 4096, 2), "");
    TScriptedSource Block({"", 0});
    EXPECT_EQ(ReadBlock(Block, 4096), "");
}

// A source that ends before its size was cut short while it was read: its last line would pass
// for a whole one.
TEST(PieceReader, ASourceEndingBeforeItsSizeIsAChangedFile) {
    const std::string Bytes = Pattern(10000);
    for (const std::uint64_t Claimed : {std::uint64_t{10001}, std::uint64_t{20000}}) {
        TScriptedSource Ring({Bytes, Claimed});
        EXPECT_THROW(ReadRing(Ring, 4096, 2), TFileChangedError);
        TScriptedSource Block({Bytes, Claimed});
        EXPECT_THROW(ReadBlock(Block, 4096), TFileChangedError);
    }
}

// Converted text (UTF-16 read as UTF-8) knows only the most its size can be: its end comes
// earlier, which is no change, and the file is still checked.
TEST(PieceReader, ASizeThatIsOnlyABoundEndsWithTheText) {
    const std::string Bytes = Pattern(10000);
    for (const std::uint64_t Claimed : {std::uint64_t{10000}, std::uint64_t{12289}}) {
        TSourceScript Script{Bytes, Claimed, 999};
        Script.UpperBound = true;
        TScriptedSource Ring(Script);
        EXPECT_EQ(ReadRing(Ring, 4096, 2), Bytes);
        EXPECT_EQ(Ring.Checks, 1);
        TScriptedSource Block(Script);
        EXPECT_EQ(ReadBlock(Block, 4096), Bytes);
        EXPECT_EQ(Block.Checks, 1);
    }
}

// A file renamed over, deleted or shrunk meanwhile is told once it is read to its size.
TEST(PieceReader, AChangeFoundAtTheEndComesAfterTheLastPiece) {
    const std::string Bytes = Pattern(10000);
    TSourceScript Script{Bytes, Bytes.size()};
    Script.ChangedAtEnd = true;
    TScriptedSource Ring(Script);
    EXPECT_THROW(ReadRing(Ring, 4096, 2), TFileChangedError);
    TScriptedSource Block(Script);
    EXPECT_THROW(ReadBlock(Block, 4096), TFileChangedError);
}

TEST(PieceReader, AReadErrorComesInPlaceOfThePieceItCut) {
    const std::string Bytes = Pattern(10000);
    for (const std::size_t FailAt : {std::size_t{0}, std::size_t{5000}}) {
        TSourceScript Script{Bytes, Bytes.size()};
        Script.FailAt = FailAt;
        for (const bool IntoBlock : {false, true}) {
            TScriptedSource Source(Script);
            try {
                if (IntoBlock)
                    ReadBlock(Source, 4096);
                else
                    ReadRing(Source, 4096, 2);
                ADD_FAILURE() << "no error at " << FailAt;
            } catch (const TReadError& Error) {
                EXPECT_STREQ(Error.what(), "Input/output error");
            }
            EXPECT_EQ(Source.Checks, 0);
        }
    }
}

TEST(PieceReader, AStopEndsTheReading) {
    const std::string Bytes = Pattern(1 << 20);
    std::atomic<bool> Stop{true};
    for (const bool IntoBlock : {false, true}) {
        TScriptedSource Source({Bytes, Bytes.size()});
        std::string Block(Bytes.size(), '\0');
        std::optional<TPieceReader> Reader;
        if (IntoBlock)
            Reader.emplace(Source, TPieceReader::TIntoBlock{Block.data()}, &Stop);
        else
            Reader.emplace(Source, 4096, 2, &Stop);
        EXPECT_FALSE(Reader->Next());
        EXPECT_EQ(Source.Checks, 0);
    }
}

} // namespace
} // namespace vok::detail
