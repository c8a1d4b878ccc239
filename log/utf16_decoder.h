// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// UTF-16 to UTF-8, piece by piece: a byte or a surrogate pair split between two pieces is carried
// to the next one, so a file can be converted in a few fixed buffers as it is read. A surrogate
// without its partner, or a last odd byte, becomes U+FFFD, as a text editor shows it.

#include <cstddef>
#include <cstdint>

namespace vok::detail {

class TUtf16Decoder {
public:
    explicit TUtf16Decoder(bool BigEndian) noexcept : BigEndian_(BigEndian) {}

    // The most bytes Decode writes for Size bytes in; Finish writes at most FinishBytes.
    static constexpr std::size_t MaxOutput(std::size_t Size) noexcept {
        return (Size + 1) / 2 * 3 + 3;
    }
    static constexpr std::size_t FinishBytes = 6;

    // Converts In[0, Size) after what came before; returns the bytes written to Out.
    std::size_t Decode(const char* In, std::size_t Size, char* Out) noexcept;
    // At the end of the text: what was carried, as U+FFFD; then as new.
    std::size_t Finish(char* Out) noexcept;
    // Forgets what was carried.
    void Reset() noexcept;

private:
    char* Unit(std::uint32_t Unit, char* Out) noexcept;
    std::uint32_t UnitAt(const unsigned char* Bytes) const noexcept;

    bool BigEndian_;
    bool HasOdd_ = false; // a unit's first byte ended the last piece
    unsigned char Odd_ = 0;
    bool HasHigh_ = false; // a high surrogate ended the last piece
    std::uint32_t High_ = 0;
};

} // namespace vok::detail
