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

} // namespace vok::detail
