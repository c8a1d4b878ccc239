// SPDX-License-Identifier: GPL-3.0-or-later
#include "file_stream.h"

namespace vok::detail {

std::size_t LastLineStart(const char* Data, std::size_t From, std::size_t Size) noexcept {
    for (std::size_t At = Size; At > From; --At) {
        const char C = Data[At - 1];
        if (C == '\n')
            return At;
        // The byte after a CR is no LF (that LF would have been met first), unless the CR is the
        // last byte in hand: then the line it ends waits for the next piece.
        if (C == '\r' && At < Size)
            return At;
    }
    return From;
}

} // namespace vok::detail
