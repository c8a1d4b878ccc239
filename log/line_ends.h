// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the lines of an ERRORS file end: the one rule that every reader of a file cuts its bytes
// by (the loader's parts, the stream's pieces, the follower's new bytes, a live file's last
// complete line), so that they all agree on which lines are whole.
// - A line ends at an LF, a CR LF or a lone CR.
// - A CR at the very end of the bytes in hand is undecided until the next byte, which may be its
//   LF: the line it ends is whole once that byte is known, or once no more bytes will come.
// - A Ctrl-Z ends the file where it stands: it ends its line at once, and nothing after it counts
//   (the line splitter stops there).
// What a line holds between two line ends is the splitter's business (line_splitter.h).

#include <cstddef>

namespace vok::detail {

// A line ends at an LF or a CR, and at a Ctrl-Z, which ends the file where it stands.
inline bool IsLineEnd(char C) noexcept {
    return C == '\n' || C == '\r' || C == '\x1a';
}

inline constexpr std::size_t NotFound = static_cast<std::size_t>(-1);

// The bytes in hand are Data[0, Size). Final: no byte that could be an LF will follow them (the
// file ends there, or the byte after them is known to be no LF), so a CR at their very end ends
// its line.

// The first line start after From: just after the first line end in Data[From, Size), an LF that
// follows a CR taken with it. When the bytes in hand end before a line end does (or with a CR),
// Size if Final (the rest is the file's last line) and NotFound if not.
std::size_t NextLineStart(const char* Data, std::size_t From, std::size_t Size,
                          bool Final) noexcept;

// Where the complete lines of Data[From, Size) end: just after the last line end in it that the
// bytes in hand decide; From when there is none.
std::size_t CompleteLinesEnd(const char* Data, std::size_t From, std::size_t Size,
                             bool Final) noexcept;

// Where the line that the byte before Data ended with an undecided CR comes to its end in Data
// (Size > 0): after the LF that is the first byte, else at once.
inline std::size_t LineStartAfterCr(const char* Data) noexcept {
    return Data[0] == '\n' ? 1 : 0;
}

// CompleteLinesEnd for text that is not one byte a character: Unit(I) is the I-th character (a
// UTF-16 unit, say) of the text in hand, which holds Size of them; the answer counts characters.
template <typename TUnitAt>
std::size_t CompleteLinesEndOf(const TUnitAt& Unit, std::size_t From, std::size_t Size,
                               bool Final) noexcept {
    for (std::size_t At = Size; At > From; --At) {
        const auto C = Unit(At - 1);
        if (C == '\n' || C == '\x1a' || (C == '\r' && (At < Size || Final)))
            return At;
    }
    return From;
}

} // namespace vok::detail
