// SPDX-License-Identifier: GPL-3.0-or-later
#include "error_list.h"

#include "ascii_fold.h"
#include "large_memory.h"
#include "line_format.h"
#include "line_scanner.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace vok {

// The capacity is only the room obtained; Size_ is left for resize to set. A capacity of 0
// allocates nothing.
TByteBlock::TByteBlock(std::size_t Capacity) {
    if (Capacity == 0)
        return;
    Data_ = static_cast<char*>(detail::AllocateLarge(Capacity));
    if (!Data_)
        throw std::bad_alloc();
    Capacity_ = Capacity;
}

// Reserves Room bytes but commits only the first Size, so that later growth within Room keeps the
// block's address. When Room is no larger than Size, or the reservation fails, an ordinary block
// of Size bytes is returned, which has to move to grow.
TByteBlock TByteBlock::WithRoom(std::size_t Size, std::size_t Room) {
    if (Room > Size) {
        if (void* Block = detail::ReserveRoom(Room)) {
            TByteBlock Roomy;
            // Roomy owns the reservation before the commit is tried, so its destructor gives the
            // room back if the commit fails and throws.
            Roomy.Data_ = static_cast<char*>(Block);
            Roomy.Capacity_ = Room;
            Roomy.Reserved_ = true;
            if (!detail::CommitRoom(Block, Size))
                throw std::bad_alloc();
            return Roomy;
        }
    }
    return TByteBlock(Size);
}

TByteBlock::TByteBlock(TByteBlock&& Other) noexcept
    : Data_(std::exchange(Other.Data_, nullptr)), Size_(std::exchange(Other.Size_, 0)),
      Capacity_(std::exchange(Other.Capacity_, 0)),
      Reserved_(std::exchange(Other.Reserved_, false)) {}

TByteBlock& TByteBlock::operator=(TByteBlock&& Other) noexcept {
    // Without this test a self-move would free the memory and then put the stale pointer back.
    if (this != &Other) {
        Free();
        Data_ = std::exchange(Other.Data_, nullptr);
        Size_ = std::exchange(Other.Size_, 0);
        Capacity_ = std::exchange(Other.Capacity_, 0);
        Reserved_ = std::exchange(Other.Reserved_, false);
    }
    return *this;
}

TByteBlock::~TByteBlock() {
    Free();
}

// Reserved_ must match how Data_ was obtained, as it picks the release call. The members keep
// their old values, so the caller overwrites them or is being destroyed.
void TByteBlock::Free() noexcept {
    if (Reserved_)
        detail::FreeRoom(Data_, Capacity_);
    else
        detail::FreeLarge(Data_, Capacity_);
}

// Within the capacity the bytes stay where they are; beyond it they move, and pointers or views
// into the old block dangle. Shrinking gives no memory back. If memory runs out, the exception
// leaves Size_ and the contents as they were.
void TByteBlock::resize(std::size_t NewSize) {
    if (NewSize <= Capacity_) {
        if (Reserved_ && NewSize > Size_ && !detail::CommitRoom(Data_, NewSize))
            throw std::bad_alloc();
    } else {
        TByteBlock Grown(NewSize);
        if (Size_ > 0)
            std::memcpy(Grown.Data_, Data_, Size_);
        *this = std::move(Grown);
    }
    Size_ = NewSize;
}

// Swapping with empty vectors releases their storage, which vector::clear would keep.
void TErrorList::clear() noexcept {
    Bytes_ = TByteBlock{};
    std::vector<std::unique_ptr<TDayChunk>>().swap(DayChunks_);
    std::vector<std::unique_ptr<TGroupChunk>>().swap(GroupChunks_);
    std::vector<std::unique_ptr<TRecordChunk>>().swap(RecordChunks_);
    Count_ = 0;
    std::vector<TCodeGroup>().swap(Groups_);
    Origin_ = {};
}

std::string_view TErrorList::LineOf(const TPackedRec& P,
                                    std::array<std::size_t, 6>& Tabs) const noexcept {
    // A loaded line is valid, so its six tabs lie inside it; the bytes to the end of the block
    // only bound the search for them. The line runs to the end of its description.
    const char* Line = LineAt(P);
    const auto Rest = static_cast<std::size_t>(Bytes_.data() + Bytes_.size() - Line);
    detail::FindColumnTabs(std::string_view(Line, Rest), Tabs);
    // With the last tab at 40 and a description of 12 bytes, the line is 40 + 1 + 12 = 53 bytes.
    return {Line, Tabs[detail::ColumnTabs - 1] + 1 + P.DescriptionLength};
}

TErrorRec TErrorList::operator[](std::size_t Index) const noexcept {
    const TPackedRec& P = Packed(Index);
    std::array<std::size_t, 6> Tabs;
    const std::string_view Line = LineOf(P, Tabs);
    TErrorRec Rec;
    detail::ReadColumnTexts(Line, Tabs, Rec);
    // The flags were checked at the load: a column of four bytes is "TRUE".
    Rec.Flag4 = detail::ColumnAt(Line, Tabs, 3).size() == 4;
    Rec.Flag5 = detail::ColumnAt(Line, Tabs, 4).size() == 4;
    // The code comes from the group, so it is not parsed again for each record.
    Rec.Code = Groups_[GroupAt(Index)].Code;
    Rec.DayNumber = DayNumberAt(Index);
    return Rec;
}

std::int32_t TErrorList::DayNumberAt(std::size_t Index) const noexcept {
    // The high bits of the index pick the chunk, the low bits the place in it: with chunks of
    // 65536, index 65541 is place 5 of chunk 1. Index isn't checked.
    return (*DayChunks_[Index >> ChunkBits])[Index & (ChunkSize - 1)];
}

std::uint32_t TErrorList::GroupAt(std::size_t Index) const noexcept {
    return (*GroupChunks_[Index >> ChunkBits])[Index & (ChunkSize - 1)];
}

std::string_view TErrorList::CodeTextAt(std::size_t Index) const noexcept {
    const TPackedRec& P = Packed(Index);
    // FarOffset marks a column whose offset isn't held in the packed record; its place is then
    // found by searching the line for tabs.
    if (P.CodeOffset != FarOffset)
        return {LineAt(P) + P.CodeOffset, P.CodeLength};
    std::array<std::size_t, 6> Tabs;
    return detail::ColumnAt(LineOf(P, Tabs), Tabs, 2);
}

std::string_view TErrorList::DateTextAt(std::size_t Index) const noexcept {
    std::array<std::size_t, 6> Tabs;
    return detail::DateTextOf(detail::ColumnAt(LineOf(Packed(Index), Tabs), Tabs, 1));
}

std::string_view TErrorList::DescriptionAt(std::size_t Index) const noexcept {
    const TPackedRec& P = Packed(Index);
    // The bits of Place above PlaceBits hold the description's offset from the line start.
    const auto Offset = static_cast<std::uint16_t>(P.Place >> PlaceBits);
    if (Offset != FarOffset)
        return {LineAt(P) + Offset, P.DescriptionLength};
    std::array<std::size_t, 6> Tabs;
    return detail::DescriptionOf(LineOf(P, Tabs), Tabs);
}

// A linear search over the groups, ignoring ASCII case: "0X1F" finds a group entered as "0x1f".
std::optional<std::uint32_t> TErrorList::FindGroup(std::string_view CodeText) const noexcept {
    for (std::size_t G = 0; G < Groups_.size(); ++G) {
        if (detail::EqualIgnoringAsciiCase(Groups_[G].FirstCodeText, CodeText))
            return static_cast<std::uint32_t>(G);
    }
    return std::nullopt;
}

// Only the last chunk can be partly filled: 70000 records in chunks of 65536 give chunk 1 a length
// of 4464. ChunkIndex must be that of an existing chunk, or the subtraction wraps.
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

// Chunks count at their full size even when partly filled, while the byte block counts by its
// size, not its capacity.
std::size_t TErrorList::MemoryBytes() const noexcept {
    std::size_t Bytes = Bytes_.size() + Groups_.capacity() * sizeof(TCodeGroup);
    for (const auto& Chunk : DayChunks_)
        Bytes += Chunk->size() * sizeof(std::int32_t);
    for (const auto& Chunk : GroupChunks_)
        Bytes += Chunk->size() * sizeof(std::uint32_t);
    for (const auto& Chunk : RecordChunks_)
        Bytes += Chunk->size() * sizeof(TPackedRec);
    return Bytes;
}

} // namespace vok
