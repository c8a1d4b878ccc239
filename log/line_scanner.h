#pragma once
// Finding the bytes that matter to the line format: tab (9), line feed (10), carriage return (13)
// and Ctrl-Z (26). Everything else of a line is copied or parsed only once its columns are known.

#include <bit>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define VOK_HAVE_SSE2 1
#endif

namespace vok::detail {

inline bool IsSpecialByte(char C) noexcept {
    return C == '\t' || C == '\n' || C == '\r' || C == '\x1a';
}

// The first special byte in [P, End), or End.
inline const char* FindSpecialByte(const char* P, const char* End) noexcept {
#ifdef VOK_HAVE_SSE2
    const __m128i Tab = _mm_set1_epi8('\t');
    const __m128i Lf = _mm_set1_epi8('\n');
    const __m128i Cr = _mm_set1_epi8('\r');
    const __m128i CtrlZ = _mm_set1_epi8('\x1a');
    while (End - P >= 16) {
        const __m128i V = _mm_loadu_si128(reinterpret_cast<const __m128i*>(P));
        const __m128i Hit =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(V, Tab), _mm_cmpeq_epi8(V, Lf)),
                         _mm_or_si128(_mm_cmpeq_epi8(V, Cr), _mm_cmpeq_epi8(V, CtrlZ)));
        const auto Mask = static_cast<unsigned>(_mm_movemask_epi8(Hit));
        if (Mask != 0)
            return P + std::countr_zero(Mask);
        P += 16;
    }
#endif
    while (P < End && !IsSpecialByte(*P))
        ++P;
    return P;
}

} // namespace vok::detail
