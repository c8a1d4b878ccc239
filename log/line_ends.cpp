// SPDX-License-Identifier: GPL-3.0-or-later
#include "line_ends.h"

#include <algorithm>
#include <cstring>

namespace vok::detail {

namespace {

// The first Byte in Data[From, To), To when there is none.
std::size_t Find(const char* Data, std::size_t From, std::size_t To, char Byte) noexcept {
    if (From >= To)
        return To;
    const void* Found = std::memchr(Data + From, Byte, To - From);
    return Found ? static_cast<std::size_t>(static_cast<const char*>(Found) - Data) : To;
}

} // namespace

std::size_t NextLineStart(const char* Data, std::size_t From, std::size_t Size,
                          bool Final) noexcept {
    // In windows, so that a file of lone CRs is not searched to its end for an LF at every cut.
    constexpr std::size_t Window = 65536;
    for (std::size_t At = From; At < Size; At += Window) {
        const std::size_t Stop = std::min(Size, At + Window);
        // The first LF, then the first CR and the first Ctrl-Z before it: a line is short, so
        // the last two look at a line's bytes, not the window's.
        std::size_t End = Find(Data, At, Stop, '\n');
        const std::size_t Cr = Find(Data, At, End, '\r');
        const std::size_t CtrlZ = Find(Data, At, Cr, '\x1a');
        if (CtrlZ < Cr)
            return CtrlZ + 1;
        if (Cr < End) {
            if (Cr + 1 < Size)
                return Cr + 1 + LineStartAfterCr(Data + Cr + 1);
            return Final ? Size : NotFound;
        }
        if (End < Stop)
            return End + 1;
    }
    return Final ? Size : NotFound;
}

std::size_t CompleteLinesEnd(const char* Data, std::size_t From, std::size_t Size,
                             bool Final) noexcept {
    return CompleteLinesEndOf([Data](std::size_t I) { return Data[I]; }, From, Size, Final);
}

} // namespace vok::detail
