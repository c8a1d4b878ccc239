// SPDX-License-Identifier: GPL-3.0-or-later
#include "large_memory.h"

#include <cstdint>
#include <cstdlib>

#ifdef __linux__
#include <sys/mman.h>
#elif defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace vok::detail {

#ifdef __linux__

namespace {
// Below this a block is not worth a mapping of its own.
constexpr std::size_t MappedThreshold = std::size_t{1} << 20;
constexpr std::size_t HugePageSize = std::size_t{2} << 20;

// A private mapping of Size bytes that starts on a 2 MiB boundary, with huge pages asked for:
// they only cover whole, aligned 2 MiB spans, so a little more is mapped and an aligned span kept.
void* MapHugeAligned(std::size_t Size, int ExtraFlags) noexcept {
    const std::size_t Mapped = Size + HugePageSize;
    void* Raw = ::mmap(nullptr, Mapped, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | ExtraFlags, -1, 0);
    if (Raw == MAP_FAILED)
        return nullptr;
    const auto Start = reinterpret_cast<std::uintptr_t>(Raw);
    const std::uintptr_t Aligned = (Start + HugePageSize - 1) & ~std::uintptr_t{HugePageSize - 1};
    if (Aligned > Start)
        ::munmap(Raw, Aligned - Start);
    const std::size_t Tail = Mapped - (Aligned - Start) - Size;
    if (Tail > 0)
        ::munmap(reinterpret_cast<void*>(Aligned + Size), Tail);
    void* Block = reinterpret_cast<void*>(Aligned);
    ::madvise(Block, Size, MADV_HUGEPAGE);
    return Block;
}
} // namespace

void* AllocateLarge(std::size_t Size) noexcept {
    if (Size == 0)
        return nullptr;
    if (Size < MappedThreshold)
        return std::malloc(Size);
    return MapHugeAligned(Size, 0);
}

void FreeLarge(void* Block, std::size_t Size) noexcept {
    if (!Block)
        return;
    if (Size < MappedThreshold)
        std::free(Block);
    else
        ::munmap(Block, Size);
}

void* ReserveRoom(std::size_t Room) noexcept {
    if (Room == 0)
        return nullptr;
    // Untouched pages of a mapping without reserve cost neither memory nor commit charge; where
    // the system counts them anyway (strict overcommit) the mapping fails and the caller falls
    // back to an exact block.
    return MapHugeAligned(Room, MAP_NORESERVE);
}

bool CommitRoom(void*, std::size_t) noexcept {
    return true;
}

void FreeRoom(void* Block, std::size_t Room) noexcept {
    if (Block)
        ::munmap(Block, Room);
}

#elif defined(_WIN32)

void* AllocateLarge(std::size_t Size) noexcept {
    return Size == 0 ? nullptr : std::malloc(Size);
}
void FreeLarge(void* Block, std::size_t) noexcept {
    std::free(Block);
}

void* ReserveRoom(std::size_t Room) noexcept {
    return Room == 0 ? nullptr : VirtualAlloc(nullptr, Room, MEM_RESERVE, PAGE_NOACCESS);
}

bool CommitRoom(void* Block, std::size_t Size) noexcept {
    // Committing pages already committed is allowed and changes nothing.
    return Size == 0 || VirtualAlloc(Block, Size, MEM_COMMIT, PAGE_READWRITE) != nullptr;
}

void FreeRoom(void* Block, std::size_t) noexcept {
    if (Block)
        VirtualFree(Block, 0, MEM_RELEASE);
}

#else

void* AllocateLarge(std::size_t Size) noexcept {
    return Size == 0 ? nullptr : std::malloc(Size);
}
void FreeLarge(void* Block, std::size_t) noexcept {
    std::free(Block);
}

void* ReserveRoom(std::size_t) noexcept {
    return nullptr;
}
bool CommitRoom(void*, std::size_t) noexcept {
    return false;
}
void FreeRoom(void*, std::size_t) noexcept {}

#endif

} // namespace vok::detail
