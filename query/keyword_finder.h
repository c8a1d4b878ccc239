// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Finding a keyword in a text with ASCII-only letter case folding.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace vok {

// Looks for Keyword as a contiguous run of bytes anywhere in a text, a-z and A-Z matching each
// other and every other byte (UTF-8 ones included) matching only itself. Built once per search:
// FoundIn allocates nothing and folds no copy of the text. Where SSE2 is available it tests 16
// starting places at once on the keyword's first, middle and last byte (a letter's two cases
// differ only in bit 5, so setting that bit folds them exactly) and checks the rest only there; the
// rest, and other processors, use a Horspool scan whose skip table holds both cases of every
// letter.
class TKeywordFinder {
public:
    explicit TKeywordFinder(std::string_view Keyword);

    static constexpr std::size_t NotFound = std::string_view::npos;

    bool empty() const noexcept { return Pattern_.empty(); }
    std::size_t size() const noexcept { return Pattern_.size(); }
    // True for every text when the keyword is empty.
    bool FoundIn(std::string_view Text) const noexcept { return Find(Text) != NotFound; }
    // Where the first occurrence in Text starts, or NotFound; 0 when the keyword is empty. Reads
    // no byte outside Text, however long it is.
    std::size_t Find(std::string_view Text) const noexcept;

private:
    std::size_t HorspoolFrom(const unsigned char* Hay, std::size_t Size,
                             std::size_t Pos) const noexcept;
    bool MiddleMatches(const unsigned char* At) const noexcept;

    std::string Pattern_; // the keyword upper-cased
    std::array<std::size_t, 256> Skip_{};
    // The first and last byte as the block test compares them, 16 times over: a letter with bit 5
    // set, and the mask that sets it; any other byte as it is, with an empty mask.
    using TLane = std::array<unsigned char, 16>;
    alignas(16) TLane FirstWant_{};
    alignas(16) TLane FirstFold_{};
    alignas(16) TLane LastWant_{};
    alignas(16) TLane LastFold_{};
    // A third byte from the middle of the keyword, tested the same way: first and last bytes
    // alone let through too many places in plain text ("t.....t" for "timeout").
    std::size_t Middle_ = 0;
    alignas(16) TLane MiddleWant_{};
    alignas(16) TLane MiddleFold_{};
};

} // namespace vok
