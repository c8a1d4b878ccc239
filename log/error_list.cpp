#include "error_list.h"

#include "ascii_fold.h"
#include "large_memory.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace vok {

TByteBlock::TByteBlock(std::size_t Capacity) {
    if (Capacity == 0)
        return;
    Data_ = static_cast<char*>(detail::AllocateLarge(Capacity));
    if (!Data_)
        throw std::bad_alloc();
    Capacity_ = Capacity;
}

TByteBlock::TByteBlock(TByteBlock&& Other) noexcept
    : Data_(std::exchange(Other.Data_, nullptr)), Size_(std::exchange(Other.Size_, 0)),
      Capacity_(std::exchange(Other.Capacity_, 0)) {}

TByteBlock& TByteBlock::operator=(TByteBlock&& Other) noexcept {
    if (this != &Other) {
        detail::FreeLarge(Data_, Capacity_);
        Data_ = std::exchange(Other.Data_, nullptr);
        Size_ = std::exchange(Other.Size_, 0);
        Capacity_ = std::exchange(Other.Capacity_, 0);
    }
    return *this;
}

TByteBlock::~TByteBlock() { detail::FreeLarge(Data_, Capacity_); }

void TByteBlock::resize(std::size_t NewSize) {
    if (NewSize > Capacity_) {
        TByteBlock Grown(NewSize);
        if (Size_ > 0)
            std::memcpy(Grown.Data_, Data_, Size_);
        *this = std::move(Grown);
    }
    Size_ = NewSize;
}

void TErrorList::TChunkDeleter::operator()(TChunk* Chunk) const noexcept {
    detail::FreeLarge(Chunk, sizeof(TChunk));
}

TErrorList::TChunkPtr TErrorList::NewChunk() {
    // The chunk's arrays are plain data that the builder writes before anything reads them.
    void* Memory = detail::AllocateLarge(sizeof(TChunk));
    if (!Memory)
        throw std::bad_alloc();
    return TChunkPtr(static_cast<TChunk*>(Memory));
}

void TErrorList::clear() noexcept {
    Bytes_ = TByteBlock{};
    Chunks_.clear();
    Chunks_.shrink_to_fit();
    Count_ = 0;
    Groups_.clear();
    Groups_.shrink_to_fit();
}

TErrorRec TErrorList::operator[](std::size_t Index) const noexcept {
    const TChunk& Chunk = *Chunks_[Index >> ChunkBits];
    const std::size_t Slot = Index & (ChunkSize - 1);
    const TPackedRec& P = Chunk.Rec[Slot];
    const char* At = Bytes_.data() + P.Start;
    const auto Take = [&At](std::size_t Length) {
        const std::string_view Text(At, Length);
        At += Length + 1; // and the tab after it
        return Text;
    };
    TErrorRec Rec;
    Rec.Column1 = Take(P.Column1Length);
    const std::string_view Column2 = Take(P.Column2Length);
    Rec.DateText = Column2.substr(0, 10);
    Rec.TimeText = Column2.size() > 11 ? Column2.substr(11) : std::string_view{};
    Rec.CodeText = Take(P.CodeLength);
    Rec.Flag4 = (P.Flags & 1) != 0;
    Rec.Flag5 = (P.Flags & 2) != 0;
    At += (Rec.Flag4 ? 4 : 5) + 1 + (Rec.Flag5 ? 4 : 5) + 1;
    Rec.Source = Take(P.SourceLength);
    Rec.Description = std::string_view(At, P.DescriptionLength);
    Rec.Code = Groups_[Chunk.Group[Slot]].Code;
    Rec.DayNumber = Chunk.Day[Slot];
    return Rec;
}

std::int32_t TErrorList::DayNumberAt(std::size_t Index) const noexcept {
    return Chunks_[Index >> ChunkBits]->Day[Index & (ChunkSize - 1)];
}

std::uint32_t TErrorList::GroupAt(std::size_t Index) const noexcept {
    return Chunks_[Index >> ChunkBits]->Group[Index & (ChunkSize - 1)];
}

std::string_view TErrorList::CodeTextAt(std::size_t Index) const noexcept {
    const TPackedRec& P = Chunks_[Index >> ChunkBits]->Rec[Index & (ChunkSize - 1)];
    return {Bytes_.data() + P.Start + P.Column1Length + 1 + P.Column2Length + 1, P.CodeLength};
}

std::string_view TErrorList::DateTextAt(std::size_t Index) const noexcept {
    const TPackedRec& P = Chunks_[Index >> ChunkBits]->Rec[Index & (ChunkSize - 1)];
    const std::size_t Length = P.Column2Length < 10 ? P.Column2Length : 10;
    return {Bytes_.data() + P.Start + P.Column1Length + 1, Length};
}

std::string_view TErrorList::DescriptionAt(std::size_t Index) const noexcept {
    const TPackedRec& P = Chunks_[Index >> ChunkBits]->Rec[Index & (ChunkSize - 1)];
    const std::size_t FlagBytes = ((P.Flags & 1) ? 4 : 5) + 1 + ((P.Flags & 2) ? 4 : 5) + 1;
    const std::size_t Offset = P.Column1Length + 1 + P.Column2Length + 1 + P.CodeLength + 1 +
                               FlagBytes + P.SourceLength + 1;
    return {Bytes_.data() + P.Start + Offset, P.DescriptionLength};
}

std::optional<std::uint32_t> TErrorList::FindGroup(std::string_view CodeText) const noexcept {
    for (std::size_t G = 0; G < Groups_.size(); ++G) {
        if (detail::EqualIgnoringAsciiCase(Groups_[G].FirstCodeText, CodeText))
            return static_cast<std::uint32_t>(G);
    }
    return std::nullopt;
}

std::span<const std::int32_t> TErrorList::DayChunk(std::size_t ChunkIndex) const noexcept {
    const std::size_t First = ChunkIndex << ChunkBits;
    const std::size_t Length = Count_ - First < ChunkSize ? Count_ - First : ChunkSize;
    return {Chunks_[ChunkIndex]->Day, Length};
}

std::span<const std::uint32_t> TErrorList::GroupChunk(std::size_t ChunkIndex) const noexcept {
    const std::size_t First = ChunkIndex << ChunkBits;
    const std::size_t Length = Count_ - First < ChunkSize ? Count_ - First : ChunkSize;
    return {Chunks_[ChunkIndex]->Group, Length};
}

std::size_t TErrorList::MemoryBytes() const noexcept {
    return Bytes_.capacity() + Chunks_.size() * sizeof(TChunk) +
           Chunks_.capacity() * sizeof(Chunks_[0]) + Groups_.capacity() * sizeof(TCodeGroup);
}

} // namespace vok
