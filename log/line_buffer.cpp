// SPDX-License-Identifier: GPL-3.0-or-later
#include "line_buffer.h"

#include "large_memory.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

namespace vok::detail {

TLineBuffer::TLineBuffer(TLineBuffer&& Other) noexcept
    : Short_(std::move(Other.Short_)), Long_(std::exchange(Other.Long_, nullptr)),
      Reserved_(std::exchange(Other.Reserved_, 0)), Size_(std::exchange(Other.Size_, 0)),
      Room_(Other.Room_) {
    // A moved-from string holds unspecified text, so it is emptied to agree with the Size_ of 0,
    // and a later Append to Other starts from nothing.
    Other.Short_ = std::string();
}

TLineBuffer& TLineBuffer::operator=(TLineBuffer&& Other) noexcept {
    if (this != &Other) {
        Release();
        Short_ = std::exchange(Other.Short_, std::string());
        Long_ = std::exchange(Other.Long_, nullptr);
        Reserved_ = std::exchange(Other.Reserved_, 0);
        Size_ = std::exchange(Other.Size_, 0);
        Room_ = Other.Room_;
    }
    return *this;
}

void TLineBuffer::Release() noexcept {
    if (Long_)
        FreeRoom(Long_, Reserved_);
    Long_ = nullptr;
    Reserved_ = 0;
    Size_ = 0;
    // Swapping with a temporary gives the string's heap memory back, which clear() may keep.
    std::string().swap(Short_);
}

bool TLineBuffer::MoveToRoom(std::size_t Needed) noexcept {
    // Compared in 64 bits, so a file size beyond size_t is capped rather than cut off. A Needed
    // above the cap fails the next test.
    const std::size_t Room = static_cast<std::size_t>(std::min<std::uint64_t>(
        std::max<std::uint64_t>(Room_, Needed), std::numeric_limits<std::size_t>::max() / 2));
    if (Room < Needed)
        return false;
    char* const Block = static_cast<char*>(ReserveRoom(Room));
    if (!Block)
        return false;
    if (!CommitRoom(Block, Needed)) {
        FreeRoom(Block, Room);
        return false;
    }
    // Size_ is still the length before this Append. The string is given up only after the copy, so
    // each failure above leaves the line whole in Short_.
    std::memcpy(Block, Short_.data(), Size_);
    std::string().swap(Short_);
    Long_ = Block;
    Reserved_ = Room;
    return true;
}

void TLineBuffer::Append(const char* Data, std::size_t Size) {
    if (Size == 0)
        return;
    if (Size > std::numeric_limits<std::size_t>::max() - Size_)
        throw std::bad_alloc();
    const std::size_t Needed = Size_ + Size;
    // The result is not needed: on failure Long_ stays null and the string takes the bytes.
    if (!Long_ && Needed > LongLineBytes)
        MoveToRoom(Needed);
    if (Long_) {
        if (Needed > Reserved_ || !CommitRoom(Long_, Needed))
            throw std::bad_alloc();
        std::memcpy(Long_ + Size_, Data, Size);
    } else {
        // No room of its own from the system: the line grows as a string does.
        Short_.append(Data, Size);
    }
    // Set last, so a throw above leaves the line at its old length.
    Size_ = Needed;
}

} // namespace vok::detail
