// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A UTF-8 text written the ways Windows tools write logs: with a byte-order mark, or in UTF-16
// either way round. The tests make their UTF-16 files from UTF-8 ones with this, so that what a
// reader makes of a file can be checked against what it makes of the same text in UTF-8.

#include <cstdint>
#include <string>
#include <string_view>

namespace vok::test {

enum class TCopyEncoding { Utf8, Utf8Marked, Utf16Le, Utf16Be };

inline const char* NameOf(TCopyEncoding Encoding) {
    switch (Encoding) {
    case TCopyEncoding::Utf8:
        return "Utf8";
    case TCopyEncoding::Utf8Marked:
        return "Utf8Marked";
    case TCopyEncoding::Utf16Le:
        return "Utf16Le";
    case TCopyEncoding::Utf16Be:
        return "Utf16Be";
    }
    return "?";
}

// Units of UTF-16 as bytes in the order asked for. Utf8 must be well-formed.
inline std::string Utf16Bytes(std::string_view Utf8, bool BigEndian) {
    std::string Out;
    const auto Put = [&](std::uint32_t Unit) {
        const auto High = static_cast<char>(Unit >> 8);
        const auto Low = static_cast<char>(Unit & 0xFF);
        Out += BigEndian ? High : Low;
        Out += BigEndian ? Low : High;
    };
    for (std::size_t I = 0; I < Utf8.size();) {
        const auto Lead = static_cast<unsigned char>(Utf8[I]);
        const std::size_t Length = Lead < 0x80 ? 1 : Lead < 0xE0 ? 2 : Lead < 0xF0 ? 3 : 4;
        std::uint32_t Code = Length == 1   ? Lead
                             : Length == 2 ? Lead & 0x1Fu
                             : Length == 3 ? Lead & 0x0Fu
                                           : Lead & 0x07u;
        for (std::size_t K = 1; K < Length; ++K)
            Code = (Code << 6) | (static_cast<unsigned char>(Utf8[I + K]) & 0x3Fu);
        I += Length;
        if (Code >= 0x10000) {
            Put(0xD800 + ((Code - 0x10000) >> 10));
            Put(0xDC00 + ((Code - 0x10000) & 0x3FF));
        } else {
            Put(Code);
        }
    }
    return Out;
}

// Utf8 as a file in Encoding, its byte-order mark first where it has one.
inline std::string EncodedCopy(std::string_view Utf8, TCopyEncoding Encoding) {
    switch (Encoding) {
    case TCopyEncoding::Utf8:
        return std::string(Utf8);
    case TCopyEncoding::Utf8Marked:
        return "\xEF\xBB\xBF" + std::string(Utf8);
    case TCopyEncoding::Utf16Le:
        return "\xFF\xFE" + Utf16Bytes(Utf8, false);
    case TCopyEncoding::Utf16Be:
        return "\xFE\xFF" + Utf16Bytes(Utf8, true);
    }
    return {};
}

inline constexpr TCopyEncoding CopyEncodings[] = {TCopyEncoding::Utf8, TCopyEncoding::Utf8Marked,
                                                  TCopyEncoding::Utf16Le, TCopyEncoding::Utf16Be};

} // namespace vok::test
