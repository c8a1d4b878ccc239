// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The bytes of one line that straddles the pieces a file is read in. A line of ordinary length
// is kept in a string. One that grows long moves once into address space set aside for the
// longest line the file can hold, and grows there in place. A string that doubled as it grew
// would hold up to twice the line, and copy it at every step.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vok::detail {

class TLineBuffer {
public:
    // Past this many bytes a line moves to room of its own.
    static constexpr std::size_t LongLineBytes = std::size_t{4} << 20;

    TLineBuffer() = default;
    // Room: the longest the line can grow, the size of its file.
    explicit TLineBuffer(std::uint64_t Room) noexcept : Room_(Room) {}
    TLineBuffer(TLineBuffer&& Other) noexcept;
    TLineBuffer& operator=(TLineBuffer&& Other) noexcept;
    TLineBuffer(const TLineBuffer&) = delete;
    TLineBuffer& operator=(const TLineBuffer&) = delete;
    ~TLineBuffer() { Release(); }

    // Throws std::bad_alloc when there is no memory for the bytes.
    void Append(const char* Data, std::size_t Size);

    const char* data() const noexcept { return Long_ ? Long_ : Short_.data(); }
    std::size_t size() const noexcept { return Size_; }
    bool empty() const noexcept { return Size_ == 0; }
    char back() const noexcept { return data()[Size_ - 1]; }
    std::string_view View() const noexcept { return {data(), Size_}; }

    // Empties the buffer and gives its memory back; the room it may take stays the same.
    void Release() noexcept;

private:
    // Moves the line into room of its own; false when the system gives none.
    bool MoveToRoom(std::size_t Needed) noexcept;

    std::string Short_;
    char* Long_ = nullptr; // reserved room, once the line is long
    std::size_t Reserved_ = 0;
    std::size_t Size_ = 0;
    std::uint64_t Room_ = 0;
};

} // namespace vok::detail
