#pragma once
// The records of one ERRORS file, in file order.
//
// The list owns the file's bytes in one block and keeps per record only where its columns lie in
// that block, plus the two numbers every pass over a period needs (its day number and the group of
// its code text) in columns of their own, so that a summary or a search walks a few bytes a record
// and never hashes text. Each column lives in chunks of 2 MiB, so a growing list never copies,
// over-allocates at most one chunk a column, and fills whole huge pages where the system has them.

#include "error_record.h"
#include "large_memory.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace vok {

// A block of bytes, not zero-filled: the loader reads a whole file into it. It comes from
// AllocateLarge (large_memory.h): a mapping of its own when it is large, malloc when small.
class TByteBlock {
public:
    TByteBlock() = default;
    explicit TByteBlock(std::size_t Capacity);
    TByteBlock(TByteBlock&& Other) noexcept;
    TByteBlock& operator=(TByteBlock&& Other) noexcept;
    TByteBlock(const TByteBlock&) = delete;
    TByteBlock& operator=(const TByteBlock&) = delete;
    ~TByteBlock();

    char* data() noexcept { return Data_; }
    const char* data() const noexcept { return Data_; }
    std::size_t size() const noexcept { return Size_; }
    std::size_t capacity() const noexcept { return Capacity_; }
    void resize(std::size_t NewSize); // keeps the bytes; grows the capacity when needed

private:
    char* Data_ = nullptr;
    std::size_t Size_ = 0;
    std::size_t Capacity_ = 0;
};

// A group: the code texts that are equal but for ASCII letter case ("0x1f" and "0X1F").
struct TCodeGroup {
    std::string_view FirstCodeText; // as written in the first record of the file with this key
    std::int32_t Code = 0;          // the same for every member: case only touches hex letters
};

class TErrorList {
public:
    // The day-number and group columns come in chunks of ChunkSize records.
    static constexpr std::size_t ChunkBits = 19;
    static constexpr std::size_t ChunkSize = std::size_t{1} << ChunkBits;

    TErrorList() = default;
    TErrorList(TErrorList&&) noexcept = default;
    TErrorList& operator=(TErrorList&&) noexcept = default;
    TErrorList(const TErrorList&) = delete;
    TErrorList& operator=(const TErrorList&) = delete;
    ~TErrorList() = default;

    std::size_t size() const noexcept { return Count_; }
    bool empty() const noexcept { return Count_ == 0; }
    void clear() noexcept;

    // The record at Index (< size()), its texts viewing the list's bytes. The records' lines lie
    // in that one block in file order, so a later record's texts start after an earlier one's.
    TErrorRec operator[](std::size_t Index) const noexcept;
    std::int32_t DayNumberAt(std::size_t Index) const noexcept;
    std::uint32_t GroupAt(std::size_t Index) const noexcept;
    std::string_view CodeTextAt(std::size_t Index) const noexcept;
    std::string_view DateTextAt(std::size_t Index) const noexcept;
    std::string_view DescriptionAt(std::size_t Index) const noexcept;
    // Where the record's line starts in the list's bytes (its first column).
    const char* LineStartAt(std::size_t Index) const noexcept {
        return Bytes_.data() + (Packed(Index).Place & ((std::uint64_t{1} << PlaceBits) - 1));
    }

    // Code groups, numbered from 0 in the order their keys first occur in the file.
    std::size_t GroupCount() const noexcept { return Groups_.size(); }
    const TCodeGroup& Group(std::uint32_t GroupIndex) const noexcept { return Groups_[GroupIndex]; }
    // The group whose key equals CodeText but for ASCII letter case, if any.
    std::optional<std::uint32_t> FindGroup(std::string_view CodeText) const noexcept;

    // The day-number and group columns chunk by chunk, for passes over every record: chunk C
    // holds the records from C << ChunkBits on.
    std::size_t ChunkCount() const noexcept { return DayChunks_.size(); }
    std::span<const std::int32_t> DayChunk(std::size_t ChunkIndex) const noexcept;
    std::span<const std::uint32_t> GroupChunk(std::size_t ChunkIndex) const noexcept;

    // Bytes held: the file block, the record chunks and the groups.
    std::size_t MemoryBytes() const noexcept;

    // Where one record's line lies in the block, and the two columns a search reads most (the
    // code text and the description) as offsets from the line's start; the other columns are
    // found again by the line's tabs when asked for. 16 bytes, so a chunk of them fills whole huge
    // pages. An offset too large for its field is FarOffset, and that column too is then found by
    // the tabs.
    struct TPackedRec {
        std::uint64_t Place; // bits 0-47: first byte of the line; 48-63: description offset
        std::uint32_t DescriptionLength;
        std::uint16_t CodeOffset;
        std::uint16_t CodeLength;
    };
    static constexpr std::uint16_t FarOffset = 0xFFFF;
    static constexpr unsigned PlaceBits = 48;

private:
    friend class TErrorListBuilder;
    static_assert(sizeof(TPackedRec) == 16);

    static constexpr std::size_t RecordChunkBits = 17;
    static constexpr std::size_t RecordChunkSize = std::size_t{1} << RecordChunkBits;
    using TDayChunk = detail::TLargeArray<std::int32_t>;
    using TGroupChunk = detail::TLargeArray<std::uint32_t>;
    using TRecordChunk = detail::TLargeArray<TPackedRec>;

    const TPackedRec& Packed(std::size_t Index) const noexcept {
        return (*RecordChunks_[Index >> RecordChunkBits])[Index & (RecordChunkSize - 1)];
    }
    std::size_t ChunkLength(std::size_t ChunkIndex) const noexcept;
    const char* LineAt(const TPackedRec& P) const noexcept {
        return Bytes_.data() + (P.Place & ((std::uint64_t{1} << PlaceBits) - 1));
    }
    // The offsets of the six column tabs of a record's line.
    std::array<std::size_t, 6> TabsOf(const TPackedRec& P) const noexcept;

    TByteBlock Bytes_;
    std::vector<std::unique_ptr<TDayChunk>> DayChunks_;
    std::vector<std::unique_ptr<TGroupChunk>> GroupChunks_;
    std::vector<std::unique_ptr<TRecordChunk>> RecordChunks_;
    std::size_t Count_ = 0;
    std::vector<TCodeGroup> Groups_;
};

} // namespace vok
