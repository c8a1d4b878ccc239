#pragma once
// Finding the six tabs that end the first six columns of a line.

#include "line_format.h"

#include <array>
#include <bit>
#include <cstddef>
#include <string_view>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define VOK_HAVE_SSE2 1
#endif

namespace vok::detail {

// Fills Tabs with the offsets of the first six tabs of Line; false when it has fewer.
inline bool FindColumnTabs(std::string_view Line,
                           std::array<std::size_t, ColumnTabs>& Tabs) noexcept {
    std::size_t Found = 0;
    std::size_t At = 0;
    const std::size_t Size = Line.size();
#ifdef VOK_HAVE_SSE2
    const __m128i Tab = _mm_set1_epi8('\t');
    for (; At + 16 <= Size; At += 16) {
        const __m128i Bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Line.data() + At));
        auto Mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(Bytes, Tab)));
        while (Mask != 0) {
            Tabs[Found++] = At + static_cast<std::size_t>(std::countr_zero(Mask));
            if (Found == ColumnTabs)
                return true;
            Mask &= Mask - 1;
        }
    }
#endif
    for (; At < Size; ++At) {
        if (Line[At] == '\t') {
            Tabs[Found++] = At;
            if (Found == ColumnTabs)
                return true;
        }
    }
    return false;
}

// Finds where the line that starts at Data[Start] ends, the first LF or CR in [Start, End) (End
// when there is none), and on the way the offsets (from Start) of the line's first six tabs, so
// that a line is looked at once. TabCount tells how many tabs were found, at most six.
inline std::size_t ScanLine(const char* Data, std::size_t Start, std::size_t End,
                            std::array<std::size_t, ColumnTabs>& Tabs,
                            std::size_t& TabCount) noexcept {
    std::size_t Found = 0;
    std::size_t At = Start;
#ifdef VOK_HAVE_SSE2
    const __m128i Tab = _mm_set1_epi8('\t');
    const __m128i Lf = _mm_set1_epi8('\n');
    const __m128i Cr = _mm_set1_epi8('\r');
    for (; At + 16 <= End; At += 16) {
        const __m128i Bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Data + At));
        const auto Ends = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(Bytes, Lf), _mm_cmpeq_epi8(Bytes, Cr))));
        auto TabMask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(Bytes, Tab)));
        if (Ends != 0)
            TabMask &= (Ends & (~Ends + 1)) - 1; // the tabs before the line end
        for (; TabMask != 0 && Found < ColumnTabs; TabMask &= TabMask - 1)
            Tabs[Found++] = At + static_cast<std::size_t>(std::countr_zero(TabMask)) - Start;
        if (Ends != 0) {
            TabCount = Found;
            return At + static_cast<std::size_t>(std::countr_zero(Ends));
        }
    }
#endif
    for (; At < End; ++At) {
        const char C = Data[At];
        if (C == '\n' || C == '\r')
            break;
        if (C == '\t' && Found < ColumnTabs)
            Tabs[Found++] = At - Start;
    }
    TabCount = Found;
    return At;
}

} // namespace vok::detail
