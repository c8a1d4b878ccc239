// SPDX-License-Identifier: GPL-3.0-or-later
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
// AllocateLarge (large_memory.h): a mapping of its own when it is large, malloc when small; or,
// made WithRoom, from address space reserved beyond its size, so that the bytes a writer appends
// to a followed file can join it without moving what is there.
class TByteBlock {
public:
    TByteBlock() = default;
    explicit TByteBlock(std::size_t Capacity);
    // Capacity at least Size; up to Room when the system reserves that much address space.
    static TByteBlock WithRoom(std::size_t Size, std::size_t Room);
    TByteBlock(TByteBlock&& Other) noexcept;
    TByteBlock& operator=(TByteBlock&& Other) noexcept;
    TByteBlock(const TByteBlock&) = delete;
    TByteBlock& operator=(const TByteBlock&) = delete;
    ~TByteBlock();

    char* data() noexcept { return Data_; }
    const char* data() const noexcept { return Data_; }
    std::size_t size() const noexcept { return Size_; }
    // Bytes up to the capacity can be written through data() once resize has reached them; a
    // resize within it never moves the bytes.
    std::size_t capacity() const noexcept { return Capacity_; }
    void resize(std::size_t NewSize); // keeps the bytes; beyond the capacity they move

private:
    void Free() noexcept;

    char* Data_ = nullptr;
    std::size_t Size_ = 0;
    std::size_t Capacity_ = 0;
    bool Reserved_ = false; // from ReserveRoom, usable up to Size_
};

// Which file a list was read from, told apart from any other file that later takes its name:
// device and file number, or on Windows volume serial number and file index. Zero when unknown.
struct TFileIdentity {
    std::uint64_t Device = 0;
    std::uint64_t Number = 0;
    friend bool operator==(const TFileIdentity&, const TFileIdentity&) = default;
};

namespace detail {
class TInputFile;
}

// How far a list read its file.
struct TListOrigin {
    TFileIdentity Identity;
    std::uint64_t Lines = 0; // lines read, blank ones included
    bool CtrlZ = false;      // a Ctrl-Z ended the file: nothing after it counts
    // The file's bytes before the list's first: a byte-order mark, which the list leaves out.
    std::uint64_t MarkBytes = 0;
    // A list loaded live keeps the file it was read through until following takes it over: a
    // rotation between the load and the first look is then still read to its end.
    std::shared_ptr<detail::TInputFile> File;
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

    // Where the list's lines came from, as the loader found them; what following the file needs
    // in order to go on where the list ends.
    const TListOrigin& Origin() const noexcept { return Origin_; }
    void SetOrigin(const TListOrigin& Origin) noexcept { Origin_ = Origin; }
    // Lets go of the file the list was read through (TListOrigin::File), which its writer may
    // want to delete.
    void CloseFile() noexcept { Origin_.File.reset(); }
    // The list's bytes, as read from the file (the lines in the order read).
    std::string_view Bytes() const noexcept { return {Bytes_.data(), Bytes_.size()}; }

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
    // A record's line, to the end of its description, and the offsets of its six column tabs.
    std::string_view LineOf(const TPackedRec& P, std::array<std::size_t, 6>& Tabs) const noexcept;

    TByteBlock Bytes_;
    std::vector<std::unique_ptr<TDayChunk>> DayChunks_;
    std::vector<std::unique_ptr<TGroupChunk>> GroupChunks_;
    std::vector<std::unique_ptr<TRecordChunk>> RecordChunks_;
    std::size_t Count_ = 0;
    std::vector<TCodeGroup> Groups_;
    TListOrigin Origin_;
};

} // namespace vok
