// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Finding the six tabs that end the first six columns of a line, and where the line ends.

#include "line_ends.h"
#include "line_format.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define VOK_HAVE_SSE2 1
#endif

namespace vok::detail {

namespace scan {

#ifdef VOK_HAVE_SSE2
inline unsigned TabBits(__m128i Bytes) noexcept {
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(Bytes, _mm_set1_epi8('\t'))));
}

// LF, CR and Ctrl-Z: a Ctrl-Z ends the file, so it ends the line it stands in as well.
inline unsigned EndBits(__m128i Bytes) noexcept {
    return static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(Bytes, _mm_set1_epi8('\n')),
                                                    _mm_cmpeq_epi8(Bytes, _mm_set1_epi8('\r'))),
                                       _mm_cmpeq_epi8(Bytes, _mm_set1_epi8('\x1a')))));
}

inline __m128i Load(const char* At) noexcept {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(At));
}

// The first line end in [At, End), End when there is none: the rest of a line once its tabs are
// known, 32 bytes a step.
inline std::size_t FindLineEnd(const char* Data, std::size_t At, std::size_t End) noexcept {
    for (; At + 32 <= End; At += 32) {
        const std::uint32_t Ends =
            EndBits(Load(Data + At)) |
            (static_cast<std::uint32_t>(EndBits(Load(Data + At + 16))) << 16);
        if (Ends != 0)
            return At + static_cast<std::size_t>(std::countr_zero(Ends));
    }
    for (; At < End; ++At)
        if (IsLineEnd(Data[At]))
            break;
    return At;
}
#endif

} // namespace scan

// How far ScanLine looks.
enum class TScanTo {
    LineEnd, // to the line's end, finding its tabs on the way
    SixTabs, // for the six tabs alone: line ends are bytes like any other
};

// Finds where the line that starts at Data[Start] ends, the first LF, CR or Ctrl-Z in [Start, End)
// (End when there is none), and on the way the offsets (from Start) of the line's first six tabs,
// so that a line is looked at once. TabCount tells how many tabs were found, at most six. With
// TScanTo::SixTabs it looks only for the six tabs, and returns End.
// Every tab of a line is found here: the splitter's, a loaded record's and ParseErrorLine's.
template <TScanTo To = TScanTo::LineEnd>
inline std::size_t ScanLine(const char* Data, std::size_t Start, std::size_t End,
                            std::array<std::size_t, ColumnTabs>& Tabs,
                            std::size_t& TabCount) noexcept {
    constexpr bool ToLineEnd = To == TScanTo::LineEnd;
    std::size_t Found = 0;
    std::size_t At = Start;
#ifdef VOK_HAVE_SSE2
    // A record's six column tabs nearly always stand in its first 64 bytes. Those bytes are
    // looked at as one 64-bit mask of tabs and one of line ends, and the six tabs are taken from
    // it without a branch that depends on where they fall; the rest of the line is only searched
    // for its end. Any other line takes the general way below.
    if (Start + 64 <= End) {
        std::uint64_t TabMask = 0;
        std::uint64_t EndMask = 0;
        for (std::size_t Part = 0; Part < 4; ++Part) {
            const __m128i Bytes = scan::Load(Data + Start + 16 * Part);
            TabMask |= std::uint64_t{scan::TabBits(Bytes)} << (16 * Part);
            if constexpr (ToLineEnd)
                EndMask |= std::uint64_t{scan::EndBits(Bytes)} << (16 * Part);
        }
        // Only the tabs before the first line end; all of them when there is no end.
        std::uint64_t Before = TabMask & ((EndMask & (0 - EndMask)) - 1);
        for (std::size_t K = 0; K + 1 < ColumnTabs; ++K) {
            Tabs[K] = static_cast<std::size_t>(std::countr_zero(Before));
            Before &= Before - 1;
        }
        if (Before != 0) {
            Tabs[ColumnTabs - 1] = static_cast<std::size_t>(std::countr_zero(Before));
            TabCount = ColumnTabs;
            if constexpr (!ToLineEnd)
                return End;
            if (EndMask != 0)
                return Start + static_cast<std::size_t>(std::countr_zero(EndMask));
            return scan::FindLineEnd(Data, Start + 64, End);
        }
    }
    for (; At + 16 <= End; At += 16) {
        const __m128i Bytes = scan::Load(Data + At);
        const unsigned Ends = ToLineEnd ? scan::EndBits(Bytes) : 0u;
        unsigned TabMask = scan::TabBits(Bytes);
        if (Ends != 0)
            TabMask &= (Ends & (~Ends + 1)) - 1; // the tabs before the line end
        for (; TabMask != 0 && Found < ColumnTabs; TabMask &= TabMask - 1)
            Tabs[Found++] = At + static_cast<std::size_t>(std::countr_zero(TabMask)) - Start;
        if (!ToLineEnd && Found == ColumnTabs) {
            TabCount = Found;
            return End;
        }
        if (Ends != 0) {
            TabCount = Found;
            return At + static_cast<std::size_t>(std::countr_zero(Ends));
        }
    }
#endif
    for (; At < End; ++At) {
        const char C = Data[At];
        if (ToLineEnd && IsLineEnd(C))
            break;
        if (C == '\t' && Found < ColumnTabs) {
            Tabs[Found++] = At - Start;
            if (!ToLineEnd && Found == ColumnTabs) {
                TabCount = Found;
                return End;
            }
        }
    }
    TabCount = Found;
    return At;
}

// Fills Tabs with the offsets of the first six tabs of Line, wherever they stand; false when it
// has fewer.
inline bool FindColumnTabs(std::string_view Line,
                           std::array<std::size_t, ColumnTabs>& Tabs) noexcept {
    std::size_t Found = 0;
    ScanLine<TScanTo::SixTabs>(Line.data(), 0, Line.size(), Tabs, Found);
    return Found == ColumnTabs;
}

} // namespace vok::detail
