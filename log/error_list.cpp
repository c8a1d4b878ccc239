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

TByteBlock::~TByteBlock() {
    detail::FreeLarge(Data_, Capacity_);
}

void TByteBlock::resize(std::size_t NewSize) {
    if (NewSize > Capacity_) {
        TByteBlock Grown(NewSize);
        if (Size_ > 0)
            std::memcpy(Grown.Data_, Data_, Size_);
        *this = std::move(Grown);
    }
    Size_ = NewSize;
}

void TErrorList::clear() noexcept {
    Bytes_ = TByteBlock{};
    std::vector<std::unique_ptr<TDayChunk>>().swap(DayChunks_);
    std::vector<std::unique_ptr<TGroupChunk>>().swap(GroupChunks_);
    std::vector<std::unique_ptr<TRecordChunk>>().swap(RecordChunks_);
    Count_ = 0;
    std::vector<TCodeGroup>().swap(Groups_);
}

TErrorRec TErrorList::operator[](std::size_t Index) const noexcept {
    const TPackedRec& P = Packed(Index);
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
    Rec.Code = Groups_[GroupAt(Index)].Code;
    Rec.DayNumber = DayNumberAt(Index);
    return Rec;
}

std::int32_t TErrorList::DayNumberAt(std::size_t Index) const noexcept {
    return (*DayChunks_[Index >> ChunkBits])[Index & (ChunkSize - 1)];
}

std::uint32_t TErrorList::GroupAt(std::size_t Index) const noexcept {
    return (*GroupChunks_[Index >> ChunkBits])[Index & (ChunkSize - 1)];
}

std::string_view TErrorList::CodeTextAt(std::size_t Index) const noexcept {
    const TPackedRec& P = Packed(Index);
    return {Bytes_.data() + P.Start + P.Column1Length + 1 + P.Column2Length + 1, P.CodeLength};
}

std::string_view TErrorList::DateTextAt(std::size_t Index) const noexcept {
    const TPackedRec& P = Packed(Index);
    const std::size_t Length = P.Column2Length < 10 ? P.Column2Length : 10;
    return {Bytes_.data() + P.Start + P.Column1Length + 1, Length};
}

std::string_view TErrorList::DescriptionAt(std::size_t Index) const noexcept {
    const TPackedRec& P = Packed(Index);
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

std::size_t TErrorList::ChunkLength(std::size_t ChunkIndex) const noexcept {
    const std::size_t First = ChunkIndex << ChunkBits;
    return Count_ - First < ChunkSize ? Count_ - First : ChunkSize;
}

std::span<const std::int32_t> TErrorList::DayChunk(std::size_t ChunkIndex) const noexcept {
    return {DayChunks_[ChunkIndex]->data(), ChunkLength(ChunkIndex)};
}

std::span<const std::uint32_t> TErrorList::GroupChunk(std::size_t ChunkIndex) const noexcept {
    return {GroupChunks_[ChunkIndex]->data(), ChunkLength(ChunkIndex)};
}

std::size_t TErrorList::MemoryBytes() const noexcept {
    std::size_t Bytes = Bytes_.capacity() + Groups_.capacity() * sizeof(TCodeGroup);
    for (const auto& Chunk : DayChunks_)
        Bytes += Chunk->size() * sizeof(std::int32_t);
    for (const auto& Chunk : GroupChunks_)
        Bytes += Chunk->size() * sizeof(std::uint32_t);
    for (const auto& Chunk : RecordChunks_)
        Bytes += Chunk->size() * sizeof(TPackedRec);
    return Bytes;
}

} // namespace vok
