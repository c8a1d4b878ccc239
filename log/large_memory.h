// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Memory for the big blocks of a loaded list (the file's bytes, the record chunks).
//
// Fresh memory is paid for page by page when first touched; with 4 KiB pages a 1 GiB file costs
// a quarter of a million page faults, which on some virtual machines take longer than reading
// the file. Where the system offers huge pages on request, the blocks ask for them.

#include <cstddef>
#include <new>

namespace vok::detail {

// Uninitialised memory of Size bytes, or null when there is not enough. Size 0 gives null.
void* AllocateLarge(std::size_t Size) noexcept;
// Frees what AllocateLarge gave, with the same size.
void FreeLarge(void* Block, std::size_t Size) noexcept;

// Room for a block that may grow without moving (a followed file's bytes): address space for
// Room bytes, of which none costs memory until it is used. CommitLarge makes the first Size bytes
// usable (on Windows address space must be committed before use; elsewhere it is a no-op). Null
// when the system gives no such room; the caller then allocates the exact size. Freed with
// FreeRoom and the same Room.
void* ReserveRoom(std::size_t Room) noexcept;
bool CommitRoom(void* Block, std::size_t Size) noexcept;
void FreeRoom(void* Block, std::size_t Room) noexcept;

// An array of Count elements of a plain type in such memory, freed with it. Its elements start
// uninitialised: their owner writes each before reading it.
template <typename T> class TLargeArray {
public:
    explicit TLargeArray(std::size_t Count)
        : Data_(static_cast<T*>(AllocateLarge(sizeof(T) * Count))), Count_(Count) {
        if (!Data_ && Count > 0)
            throw std::bad_alloc();
    }
    TLargeArray(const TLargeArray&) = delete;
    TLargeArray& operator=(const TLargeArray&) = delete;
    ~TLargeArray() { FreeLarge(Data_, sizeof(T) * Count_); }

    std::size_t size() const noexcept { return Count_; }

    T* data() noexcept { return Data_; }
    const T* data() const noexcept { return Data_; }
    T& operator[](std::size_t Index) noexcept { return Data_[Index]; }
    const T& operator[](std::size_t Index) const noexcept { return Data_[Index]; }

private:
    T* Data_;
    std::size_t Count_;
};

} // namespace vok::detail
