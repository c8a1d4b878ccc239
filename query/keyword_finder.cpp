// SPDX-License-Identifier: GPL-3.0-or-later
#include "keyword_finder.h"

#include "text.h"

#include <bit>
#include <cstdint>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
// Finds the first place where a keyword occurs in a text, ignoring the case of ASCII letters. The
// constructor prepares a skip table and the byte patterns for block tests; searches then only read
// them. Find hands one position, Pos, down through its stages: 32 places at a time with AVX2 on
// long texts, 16 at a time with SSE2, and a Horspool scan when there are too few places for a
// block. Each stage goes through the places in rising order and starts where the one before
// stopped, so the first hit is the leftmost.
#define VOK_KEYWORD_SSE2 1
#include <emmintrin.h>
#endif

// Long texts (a whole file's bytes) are scanned 32 places at a time where the processor has AVX2,
// decided when the program runs: the build itself targets every x86-64.
#if defined(VOK_KEYWORD_SSE2) && (defined(__GNUC__) || defined(__clang__)) &&                      \
    (defined(__x86_64__) || defined(__i386__))
#define VOK_KEYWORD_AVX2 1
#include <immintrin.h>
#endif

namespace vok {

namespace {

// Built at compile time and independent of the locale: 'a' (97) maps to 65, while bytes from 128
// up map to themselves, so UTF-8 sequences are compared unchanged.
constexpr std::array<unsigned char, 256> MakeUpperTable() {
    std::array<unsigned char, 256> Table{};
    for (std::size_t C = 0; C < Table.size(); ++C) {
        Table[C] = static_cast<unsigned char>(C >= 'a' && C <= 'z' ? C - ('a' - 'A') : C);
    }
    return Table;
}

constexpr std::array<unsigned char, 256> UpperOf = MakeUpperTable();

constexpr bool IsUpperLetter(unsigned char C) {
    return C >= 'A' && C <= 'Z';
}

#ifdef VOK_KEYWORD_AVX2
// Texts shorter than this are not worth the switch.
constexpr std::size_t Avx2MinPlaces = 128;

bool HasAvx2() noexcept {
    // The static keeps the answer, so the processor is asked once and later searches only read the
    // flag.
    static const bool Has = __builtin_cpu_supports("avx2") != 0;
    return Has;
}

// 32 bytes from At, folded by Fold, compared with Want.
__attribute__((target("avx2"))) inline __m256i TestAvx2(const unsigned char* At, __m256i Fold,
                                                        __m256i Want) noexcept {
    const __m256i Bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(At));
    return _mm256_cmpeq_epi8(_mm256_or_si256(Bytes, Fold), Want);
}

// The block test of TKeywordFinder::Find on 32 places at once, over the blocks that lie wholly
// within Places; Pos is left on the first place not tested. Returns the first place whose
// candidate also passes Middle, or NotFound.
template <typename TMiddle>
__attribute__((target("avx2"))) std::size_t
FindAvx2(const unsigned char* Hay, std::size_t Length, std::size_t Places, unsigned char FirstWant,
         unsigned char FirstFold, unsigned char LastWant, unsigned char LastFold,
         std::size_t MiddleAt, unsigned char MiddleWant, unsigned char MiddleFold, std::size_t& Pos,
         TMiddle&& Middle) noexcept {
    const __m256i FirstWants = _mm256_set1_epi8(static_cast<char>(FirstWant));
    const __m256i FirstFolds = _mm256_set1_epi8(static_cast<char>(FirstFold));
    const __m256i LastWants = _mm256_set1_epi8(static_cast<char>(LastWant));
    const __m256i LastFolds = _mm256_set1_epi8(static_cast<char>(LastFold));
    const __m256i MiddleWants = _mm256_set1_epi8(static_cast<char>(MiddleWant));
    const __m256i MiddleFolds = _mm256_set1_epi8(static_cast<char>(MiddleFold));
    // The furthest byte read is Pos + Length - 1 + 31, which this condition keeps at or below the
    // last byte of the text.
    for (; Pos + 32 <= Places; Pos += 32) {
        const __m256i Both = _mm256_and_si256(
            _mm256_and_si256(TestAvx2(Hay + Pos, FirstFolds, FirstWants),
                             TestAvx2(Hay + Pos + Length - 1, LastFolds, LastWants)),
            TestAvx2(Hay + Pos + MiddleAt, MiddleFolds, MiddleWants));
        // Each set bit is a candidate place; Mask &= Mask - 1 clears the lowest one, so candidates
        // are tried from left to right.
        for (auto Mask = static_cast<std::uint32_t>(_mm256_movemask_epi8(Both)); Mask != 0;
             Mask &= Mask - 1) {
            const std::size_t Place = Pos + static_cast<std::size_t>(std::countr_zero(Mask));
            if (Middle(Place))
                return Place;
        }
    }
    return std::string_view::npos;
}
#endif

} // namespace

TKeywordFinder::TKeywordFinder(std::string_view Keyword) : Pattern_(AsciiUpper(Keyword)) {
    const std::size_t Length = Pattern_.size();
    Skip_.fill(Length);
    // The last byte is left out, so no skip is ever 0 and the scan always advances. A later
    // occurrence overwrites an earlier one, leaving the smaller shift: for "ABCA" the skips are A
    // 3, B 2, C 1, and 4 for any other byte.
    for (std::size_t I = 0; I + 1 < Length; ++I) {
        const auto C = static_cast<unsigned char>(Pattern_[I]);
        Skip_[C] = Length - 1 - I;
        if (IsUpperLetter(C))
            Skip_[C + ('a' - 'A')] = Length - 1 - I;
    }
    // An empty keyword has no first or last byte to prepare; Find answers it before using any of
    // these fields.
    if (Length == 0)
        return;
    const auto First = static_cast<unsigned char>(Pattern_.front());
    const auto Last = static_cast<unsigned char>(Pattern_.back());
    // Only letters get the folding bit. With it, '@' (0x40) would become 0x60 and match a
    // backquote too.
    const unsigned char FirstFold = IsUpperLetter(First) ? 0x20 : 0;
    const unsigned char LastFold = IsUpperLetter(Last) ? 0x20 : 0;
    FirstFold_.fill(FirstFold);
    FirstWant_.fill(static_cast<unsigned char>(First | FirstFold));
    LastFold_.fill(LastFold);
    LastWant_.fill(static_cast<unsigned char>(Last | LastFold));
    // Always a valid index: 0 for one byte, 1 for two, 3 (the E) for "TIMEOUT".
    Middle_ = Length / 2;
    const auto Mid = static_cast<unsigned char>(Pattern_[Middle_]);
    const unsigned char MiddleFold = IsUpperLetter(Mid) ? 0x20 : 0;
    MiddleFold_.fill(MiddleFold);
    MiddleWant_.fill(static_cast<unsigned char>(Mid | MiddleFold));
}

// Compares only the bytes between the first and the last, which the caller must have matched
// already. A keyword of one or two bytes has none, so it passes at once. At must have the
// keyword's whole length readable.
bool TKeywordFinder::MiddleMatches(const unsigned char* At) const noexcept {
    const auto* Needle = reinterpret_cast<const unsigned char*>(Pattern_.data());
    for (std::size_t I = 1; I + 1 < Pattern_.size(); ++I) {
        if (UpperOf[At[I]] != Needle[I])
            return false;
    }
    return true;
}

// Needs a non-empty keyword. The text byte under the keyword's last place decides the shift: for
// "TIMEOUT" in "xtimeout", place 0 ends on 'u', whose skip is 1, and place 1 matches. The raw byte
// can index Skip_ because both cases are stored there.
std::size_t TKeywordFinder::HorspoolFrom(const unsigned char* Hay, std::size_t Size,
                                         std::size_t Pos) const noexcept {
    const std::size_t Length = Pattern_.size();
    const auto Last = static_cast<unsigned char>(Pattern_.back());
    const auto First = static_cast<unsigned char>(Pattern_.front());
    while (Pos + Length <= Size) {
        const unsigned char C = Hay[Pos + Length - 1];
        if (UpperOf[C] == Last && UpperOf[Hay[Pos]] == First && MiddleMatches(Hay + Pos))
            return Pos;
        Pos += Skip_[C];
    }
    return NotFound;
}

std::size_t TKeywordFinder::Find(std::string_view Text) const noexcept {
    const std::size_t Length = Pattern_.size();
    if (Length == 0)
        return 0;
    // Must come before Places is computed, as the unsigned subtraction would wrap for a text
    // shorter than the keyword.
    if (Text.size() < Length)
        return NotFound;
    const auto* Hay = reinterpret_cast<const unsigned char*>(Text.data());
    std::size_t Pos = 0;
#ifdef VOK_KEYWORD_SSE2
    // Blocks of 16 starting places whose last compared byte still lies inside Text, so that no
    // read goes past its end; the places left over are covered by one last block that overlaps
    // the one before, with the places already tested masked off.
    const std::size_t Places = Text.size() - Length + 1;
#ifdef VOK_KEYWORD_AVX2
    if (Places >= Avx2MinPlaces && HasAvx2()) {
        const std::size_t Place =
            FindAvx2(Hay, Length, Places, FirstWant_[0], FirstFold_[0], LastWant_[0], LastFold_[0],
                     Middle_, MiddleWant_[0], MiddleFold_[0], Pos,
                     [&](std::size_t At) { return MiddleMatches(Hay + At); });
        // Without a match Pos has moved past the blocks tested, and the 16-place code goes on from
        // there.
        if (Place != NotFound)
            return Place;
    }
#endif
    if (Places >= 16) {
        const auto Lane = [](const TLane& Bytes) {
            return _mm_load_si128(reinterpret_cast<const __m128i*>(Bytes.data()));
        };
        const __m128i FirstFold = Lane(FirstFold_);
        const __m128i FirstWant = Lane(FirstWant_);
        const __m128i LastFold = Lane(LastFold_);
        const __m128i LastWant = Lane(LastWant_);
        const __m128i MiddleFold = Lane(MiddleFold_);
        const __m128i MiddleWant = Lane(MiddleWant_);
        const auto Test = [](const unsigned char* At, __m128i Fold, __m128i Want) {
            const __m128i Bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(At));
            return _mm_cmpeq_epi8(_mm_or_si128(Bytes, Fold), Want);
        };
        const auto Candidates = [&](std::size_t At) {
            const __m128i Both =
                _mm_and_si128(_mm_and_si128(Test(Hay + At, FirstFold, FirstWant),
                                            Test(Hay + At + Length - 1, LastFold, LastWant)),
                              Test(Hay + At + Middle_, MiddleFold, MiddleWant));
            return static_cast<std::uint32_t>(_mm_movemask_epi8(Both));
        };
        // The first candidate place of the block whose middle bytes match too, in place order.
        const auto FirstMatch = [&](std::size_t At, std::uint32_t Mask) {
            for (; Mask != 0; Mask &= Mask - 1) {
                const std::size_t Place = At + static_cast<std::size_t>(std::countr_zero(Mask));
                if (MiddleMatches(Hay + Place))
                    return Place;
            }
            return NotFound;
        };
        // Cannot wrap, since Places is at least 16 here.
        const std::size_t LastBlock = Places - 16;
        for (; Pos <= LastBlock; Pos += 16) {
            if (const std::uint32_t Mask = Candidates(Pos); Mask != 0) {
                if (const std::size_t Place = FirstMatch(Pos, Mask); Place != NotFound)
                    return Place;
            }
        }
        // Places was a multiple of 16, so the blocks covered them all.
        if (Pos == Places)
            return NotFound;
        // Counts the places of the last block already tested. With 37 places, LastBlock is 21 and
        // Pos is 32, so Tested is 11 and the mask keeps bits 11 to 15, which are places 32 to 36.
        const auto Tested = static_cast<std::uint32_t>(Pos - LastBlock);
        return FirstMatch(LastBlock, Candidates(LastBlock) & (0xFFFFu << Tested) & 0xFFFFu);
    }
#endif
    // Reached with fewer than 16 places, or in a build without SSE2; Pos is still 0 then.
    return HorspoolFrom(Hay, Text.size(), Pos);
}

} // namespace vok
