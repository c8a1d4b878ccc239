#include "detail_search.h"

#include "decimal.h"
#include "keyword_finder.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <span>

#if defined(_MSC_VER) && !defined(__clang__) && (defined(_M_X64) || defined(_M_IX86))
#include <xmmintrin.h>
#endif

namespace vok {

namespace {

// A day lies in [From, To] exactly when its distance above From, taken without sign, is no larger
// than the width of the range: one compare a record, and a loop the compiler can vectorise.
struct TDayWindow {
    std::uint32_t From = 0;
    std::uint32_t Width = 0;

    explicit TDayWindow(const TDateRange& Range) noexcept
        : From(static_cast<std::uint32_t>(Range.FromDay)),
          Width(static_cast<std::uint32_t>(Range.ToDay) -
                static_cast<std::uint32_t>(Range.FromDay)) {}

    bool Contains(std::int32_t Day) const noexcept {
        return static_cast<std::uint32_t>(Day) - From <= Width;
    }

    std::size_t CountIn(std::span<const std::int32_t> Days) const noexcept {
        std::size_t Count = 0;
        for (const std::int32_t Day : Days)
            Count += Contains(Day) ? 1 : 0;
        return Count;
    }
};

// How many records ahead the texts of a search by code are fetched: enough to cover the wait for
// memory while the records before them are tested.
constexpr std::size_t FetchAhead = 8;

void Prefetch(const void* At) noexcept {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(At);
#elif defined(_MSC_VER) && (defined(_M_X64) || defined(_M_IX86))
    _mm_prefetch(static_cast<const char*>(At), _MM_HINT_T0);
#else
    (void)At;
#endif
}

std::int32_t ClampedCount(std::size_t Count) noexcept {
    constexpr auto Max = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
    return static_cast<std::int32_t>(std::min(Count, Max));
}

} // namespace

TDetailResult SearchDetails(const TErrorList& Errors, const TDateRange& Range,
                            std::string_view Code, std::string_view Keyword, std::size_t Limit) {
    TDetailResult Result;
    if (Range.FromDay > Range.ToDay)
        return Result;

    const std::size_t Cap = Limit == 0 ? std::numeric_limits<std::size_t>::max() : Limit;
    const TDayWindow Window(Range);
    const TKeywordFinder Finder(Keyword);
    const bool ByCode = !Code.empty();
    // Only the records of the group whose key equals the code but for letter case can hold it
    // exactly; without such a group nothing matches, and only the period needs counting.
    const std::optional<std::uint32_t> CodeGroup =
        ByCode ? Errors.FindGroup(Code) : std::optional<std::uint32_t>{};
    const bool NoneCanMatch = ByCode && !CodeGroup;
    // Folding touches letters only, so a code without any is spelt one way in its group: there
    // every member is the code byte for byte, and the texts need no look (each look is a read far
    // into the file's bytes).
    const bool GroupIsExact = std::none_of(Code.begin(), Code.end(), [](char C) {
        return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z');
    });

    std::vector<std::uint32_t> Candidates;
    if (CodeGroup)
        Candidates.reserve(TErrorList::ChunkSize);

    std::size_t InRange = 0;
    std::size_t Matches = 0;
    const auto Take = [&](std::size_t Index) {
        ++Matches;
        if (Result.Shown.size() < Cap)
            Result.Shown.push_back(Index);
    };

    for (std::size_t Chunk = 0; Chunk < Errors.ChunkCount(); ++Chunk) {
        const std::span<const std::int32_t> Days = Errors.DayChunk(Chunk);
        const std::size_t Base = Chunk << TErrorList::ChunkBits;
        InRange += Window.CountIn(Days);
        if (NoneCanMatch)
            continue;

        if (ByCode) {
            // The group's records of the period in this chunk are gathered first, so that the
            // texts they need can be fetched ahead of use: they lie far apart in the file's bytes
            // and would otherwise be waited for one by one.
            const std::span<const std::uint32_t> Groups = Errors.GroupChunk(Chunk);
            const std::uint32_t Group = *CodeGroup;
            Candidates.clear();
            for (std::size_t Slot = 0; Slot < Days.size(); ++Slot) {
                if (Groups[Slot] == Group && Window.Contains(Days[Slot]))
                    Candidates.push_back(static_cast<std::uint32_t>(Slot));
            }
            if (GroupIsExact && Finder.empty()) {
                for (const std::uint32_t Slot : Candidates)
                    Take(Base + Slot);
                continue;
            }
            for (std::size_t K = 0; K < Candidates.size(); ++K) {
                if (K + FetchAhead < Candidates.size()) {
                    const std::size_t Later = Base + Candidates[K + FetchAhead];
                    if (!GroupIsExact)
                        Prefetch(Errors.CodeTextAt(Later).data());
                    if (!Finder.empty())
                        Prefetch(Errors.DescriptionAt(Later).data());
                }
                const std::size_t Index = Base + Candidates[K];
                if (!GroupIsExact && Errors.CodeTextAt(Index) != Code)
                    continue;
                if (!Finder.empty() && !Finder.FoundIn(Errors.DescriptionAt(Index)))
                    continue;
                Take(Index);
            }
        } else if (!Finder.empty()) {
            for (std::size_t Slot = 0; Slot < Days.size(); ++Slot) {
                if (!Window.Contains(Days[Slot]))
                    continue;
                if (Finder.FoundIn(Errors.DescriptionAt(Base + Slot)))
                    Take(Base + Slot);
            }
        } else if (Result.Shown.size() < Cap) {
            for (std::size_t Slot = 0; Slot < Days.size() && Result.Shown.size() < Cap; ++Slot) {
                if (Window.Contains(Days[Slot]))
                    Result.Shown.push_back(Base + Slot);
            }
        }
    }
    if (!ByCode && Finder.empty())
        Matches = InRange; // with no filter every record of the period matches

    Result.InRangeCount = ClampedCount(InRange);
    Result.MatchCount = ClampedCount(Matches);
    return Result;
}

std::string FilterDescription(std::string_view Code, std::string_view Keyword) {
    std::string Text;
    if (!Code.empty()) {
        Text += "error code ";
        Text += Code;
    }
    if (!Keyword.empty()) {
        if (!Text.empty())
            Text += " and ";
        Text += "keyword \"";
        Text += Keyword;
        Text += '"';
    }
    return Text.empty() ? std::string("no filter") : Text;
}

std::string DetailStatusText(const TDetailResult& Result, std::string_view FilterText,
                             std::size_t Limit) {
    std::string Text = "Out of ";
    AppendDecimal(Text, Result.InRangeCount);
    Text += " errors, ";
    AppendDecimal(Text, Result.MatchCount);
    Text += " match ";
    Text += FilterText;
    if (Limit != 0 && static_cast<std::size_t>(Result.MatchCount) > Limit) {
        Text += " (showing first ";
        AppendDecimal(Text, Limit);
        Text += ')';
    }
    return Text;
}

} // namespace vok
