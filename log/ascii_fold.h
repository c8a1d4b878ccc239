// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// ASCII-only letter case: code texts that differ only in the case of a-z are one key.

#include <cstdint>
#include <string_view>

namespace vok::detail {

constexpr unsigned char AsciiUpperByte(unsigned char C) noexcept {
    return (C >= 'a' && C <= 'z') ? static_cast<unsigned char>(C - ('a' - 'A')) : C;
}

inline bool EqualIgnoringAsciiCase(std::string_view A, std::string_view B) noexcept {
    if (A.size() != B.size())
        return false;
    for (std::size_t I = 0; I < A.size(); ++I) {
        if (AsciiUpperByte(static_cast<unsigned char>(A[I])) !=
            AsciiUpperByte(static_cast<unsigned char>(B[I])))
            return false;
    }
    return true;
}

// FNV-1a over the upper-cased bytes.
inline std::uint64_t HashIgnoringAsciiCase(std::string_view Text) noexcept {
    std::uint64_t Hash = 14695981039346656037ull;
    for (const char C : Text) {
        Hash ^= AsciiUpperByte(static_cast<unsigned char>(C));
        Hash *= 1099511628211ull;
    }
    return Hash;
}

} // namespace vok::detail
