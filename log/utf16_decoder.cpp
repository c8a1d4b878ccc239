// SPDX-License-Identifier: GPL-3.0-or-later
#include "utf16_decoder.h"

#include <bit>
#include <cstring>

namespace vok::detail {

namespace {

// Converts UTF-16 code units to UTF-8. Decode joins a carried byte to the new piece, then
// alternates between AsciiRun, which packs plain ASCII eight bytes at a time, and Unit, which
// takes one code unit and resolves surrogates. What is carried lives in HasOdd_ and HasHigh_, so
// pieces must come in text order, and Finish must follow the last one or a carried half goes
// unreported.
constexpr std::uint32_t Replacement = 0xFFFD;

char* Put(std::uint32_t CodePoint, char* Out) noexcept {
    if (CodePoint < 0x80) {
        *Out++ = static_cast<char>(CodePoint);
    } else if (CodePoint < 0x800) {
        *Out++ = static_cast<char>(0xC0 | (CodePoint >> 6));
        *Out++ = static_cast<char>(0x80 | (CodePoint & 0x3F));
    } else if (CodePoint < 0x10000) {
        *Out++ = static_cast<char>(0xE0 | (CodePoint >> 12));
        *Out++ = static_cast<char>(0x80 | ((CodePoint >> 6) & 0x3F));
        *Out++ = static_cast<char>(0x80 | (CodePoint & 0x3F));
    } else {
        *Out++ = static_cast<char>(0xF0 | (CodePoint >> 18));
        *Out++ = static_cast<char>(0x80 | ((CodePoint >> 12) & 0x3F));
        *Out++ = static_cast<char>(0x80 | ((CodePoint >> 6) & 0x3F));
        *Out++ = static_cast<char>(0x80 | (CodePoint & 0x3F));
    }
    return Out;
}

bool IsHigh(std::uint32_t Unit) noexcept {
    return Unit >= 0xD800 && Unit <= 0xDBFF;
}

bool IsLow(std::uint32_t Unit) noexcept {
    return Unit >= 0xDC00 && Unit <= 0xDFFF;
}

// Four ASCII units at once: nearly every byte of a log is ASCII, and one word a step keeps the
// conversion well ahead of the parsing. Returns the bytes of In (a multiple of 8) converted.
std::size_t AsciiRun(const char* In, std::size_t Size, char* Out, bool BigEndian) noexcept {
    if constexpr (std::endian::native != std::endian::little) {
        return 0;
    } else {
        // Little-endian words: a little-endian unit's low byte comes first, a big-endian one's
        // second.
        const std::uint64_t NotAscii = BigEndian ? 0x80FF80FF80FF80FFull : 0xFF80FF80FF80FF80ull;
        const unsigned Shift = BigEndian ? 8 : 0;
        std::size_t Done = 0;
        while (Done + 8 <= Size) {
            std::uint64_t Word = 0;
            std::memcpy(&Word, In + Done, 8);
            // A bit under the mask means some unit is 0x80 or more; the whole word is then left,
            // even if its first units are ASCII.
            if (Word & NotAscii)
                break;
            // Squeezes out the zero bytes: 0x0044004300420041 becomes 0x0000444300004241, then
            // 0x44434241, which is stored low byte first as "ABCD".
            Word = (Word >> Shift) & 0x00FF00FF00FF00FFull;
            Word = (Word | (Word >> 8)) & 0x0000FFFF0000FFFFull;
            Word = (Word | (Word >> 16)) & 0x00000000FFFFFFFFull;
            const auto Four = static_cast<std::uint32_t>(Word);
            std::memcpy(Out, &Four, 4);
            Out += 4;
            Done += 8;
        }
        return Done;
    }
}

} // namespace

std::uint32_t TUtf16Decoder::UnitAt(const unsigned char* Bytes) const noexcept {
    return BigEndian_ ? (std::uint32_t{Bytes[0]} << 8) | Bytes[1]
                      : (std::uint32_t{Bytes[1]} << 8) | Bytes[0];
}

char* TUtf16Decoder::Unit(std::uint32_t Unit, char* Out) noexcept {
    // A high surrogate writes nothing until the next unit comes: D83D then DE00 gives 0x10000 +
    // (0x3D << 10) + 0x200 = 0x1F600. Before any other unit it becomes U+FFFD, and that unit is
    // still handled below, as it may be a high surrogate itself.
    if (HasHigh_) {
        HasHigh_ = false;
        if (IsLow(Unit))
            return Put(0x10000 + ((High_ - 0xD800) << 10) + (Unit - 0xDC00), Out);
        Out = Put(Replacement, Out);
    }
    if (IsHigh(Unit)) {
        HasHigh_ = true;
        High_ = Unit;
        return Out;
    }
    return Put(IsLow(Unit) ? Replacement : Unit, Out);
}

std::size_t TUtf16Decoder::Decode(const char* In, std::size_t Size, char* Out) noexcept {
    const auto* const Bytes = reinterpret_cast<const unsigned char*>(In);
    char* At = Out;
    std::size_t Pos = 0;
    // An empty piece must leave the carried byte in place.
    if (HasOdd_ && Size > 0) {
        const unsigned char Pair[2] = {Odd_, Bytes[0]};
        HasOdd_ = false;
        At = Unit(UnitAt(Pair), At);
        Pos = 1;
    }
    while (Pos + 2 <= Size) {
        // With a high surrogate pending, a run would write its ASCII ahead of the U+FFFD owed for
        // it, so Unit goes first.
        if (!HasHigh_) {
            const std::size_t Run = AsciiRun(In + Pos, Size - Pos, At, BigEndian_);
            Pos += Run;
            At += Run / 2;
            if (Pos + 2 > Size)
                break;
        }
        At = Unit(UnitAt(Bytes + Pos), At);
        Pos += 2;
    }
    if (Pos < Size) {
        HasOdd_ = true;
        Odd_ = Bytes[Pos];
    }
    return static_cast<std::size_t>(At - Out);
}

std::size_t TUtf16Decoder::Finish(char* Out) noexcept {
    char* At = Out;
    // The surrogate came before the odd byte; both together fill the 6 bytes of FinishBytes.
    if (HasHigh_)
        At = Put(Replacement, At);
    if (HasOdd_)
        At = Put(Replacement, At);
    Reset();
    return static_cast<std::size_t>(At - Out);
}

// Odd_ and High_ are read only while their flags are set, so clearing the flags is enough; the
// byte order stays.
void TUtf16Decoder::Reset() noexcept {
    HasOdd_ = false;
    HasHigh_ = false;
}

} // namespace vok::detail
