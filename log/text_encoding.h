// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a log's first bytes say about how its text is written. Windows tools write logs in UTF-8
// with a byte-order mark, or in UTF-16; those are read, anything else gets a message that names
// what was found, rather than failing as a badly formatted first line.

#include <cstddef>
#include <string>
#include <string_view>

namespace vok::detail {

enum class TTextEncoding {
    Utf8,          // no mark: the bytes as they stand
    Utf8Marked,    // EF BB BF first
    Utf16Le,       // FF FE first
    Utf16Be,       // FE FF first
    Utf32Le,       // FF FE 00 00 first: not read
    Utf32Be,       // 00 00 FE FF first: not read
    Utf16Unmarked, // NULs between the characters of the first line, no mark: not read
    Utf32Unmarked, // three NULs with each character of the first line, no mark: not read
};

// How many of a file's first bytes DetectEncoding wants to see (fewer for a shorter file).
inline constexpr std::size_t EncodingProbeBytes = 256;

TTextEncoding DetectEncoding(std::string_view FirstBytes) noexcept;

// The bytes of the byte-order mark that starts a file in Encoding.
std::size_t MarkBytesOf(TTextEncoding Encoding) noexcept;

bool IsUtf16(TTextEncoding Encoding) noexcept;

// Why a file in Encoding is not read, naming the file; empty when it is read.
std::string UnreadEncodingMessage(TTextEncoding Encoding, const std::string& FileName);

// Why a file in Encoding cannot be followed, naming the file; empty when it can.
std::string UnfollowedEncodingMessage(TTextEncoding Encoding, const std::string& FileName);

} // namespace vok::detail
