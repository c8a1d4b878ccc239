// SPDX-License-Identifier: GPL-3.0-or-later
#include "detail_search.h"

#include "day_window.h"
#include "decimal.h"
#include "keyword_finder.h"
#include "pattern_matcher.h"

#include "log/ordered_work.h"
#include "log/pass_stop.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <optional>
#include <span>

#if defined(_MSC_VER) && !defined(__clang__) && (defined(_M_X64) || defined(_M_IX86))
#include <xmmintrin.h>
#endif

namespace vok {

namespace {

// How many records ahead the texts of a search by code are fetched: enough to cover the wait for
// memory while the records before them are tested.
constexpr std::size_t FetchAhead = 8;

// A range of records is searched by scanning its bytes whole (see TPartSearch::ScanBytes) when
// at least this share of its records is in the period: the scan reads every byte of the range
// once, from start to end, where testing the records one by one reads only those of the period
// but pays for each record's own reads and branches.
constexpr std::size_t ScanWhenOneIn = 3;
// Shorter keywords are found in so many places (in the other columns too) that testing the
// records one by one is faster.
constexpr std::size_t MinScanLength = 3;
// Nor is the scan worth it for a text found in more than one description in this many (of a
// sample spread over the file): each place found costs the walk back to its record, where testing
// a record costs about the same whether it holds the text or not.
constexpr std::size_t ScanWhenFoundInAtMostOneIn = 4;
constexpr std::size_t Samples = 2048;
// A sampled description is looked at only this far: the sample tells how many descriptions hold a
// text, and a description of some hundred megabytes must not cost a whole scan of its own.
constexpr std::size_t SampledBytes = 16384;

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

std::size_t CapOf(std::size_t Limit) noexcept {
    return Limit == 0 ? std::numeric_limits<std::size_t>::max() : Limit;
}

// The part of a day chunk that lies in Part, and the index of its first record.
struct TDaySlice {
    std::span<const std::int32_t> Days;
    std::size_t First = 0;
};

template <typename TVisit>
void ForEachDaySlice(const TErrorList& Errors, TRecordRange Part, TVisit&& Visit) {
    if (Part.size() == 0)
        return;
    const std::size_t FirstChunk = Part.Begin >> TErrorList::ChunkBits;
    const std::size_t LastChunk = (Part.End - 1) >> TErrorList::ChunkBits;
    for (std::size_t Chunk = FirstChunk; Chunk <= LastChunk; ++Chunk) {
        const std::span<const std::int32_t> Days = Errors.DayChunk(Chunk);
        const std::size_t Base = Chunk << TErrorList::ChunkBits;
        const std::size_t From = std::max(Part.Begin, Base) - Base;
        const std::size_t To = std::min(Part.End, Base + Days.size()) - Base;
        Visit(TDaySlice{Days.subspan(From, To - From), Base + From});
    }
}

// The records from the first to the last one of the period (empty when none is in it): outside
// them nothing needs a look.
TRecordRange SpanOfPeriod(const TErrorList& Errors, const TDayWindow& Window) {
    TRecordRange Span;
    bool Found = false;
    for (std::size_t Chunk = 0; Chunk < Errors.ChunkCount() && !Found; ++Chunk) {
        const std::span<const std::int32_t> Days = Errors.DayChunk(Chunk);
        for (std::size_t Slot = 0; Slot < Days.size(); ++Slot) {
            if (Window.Contains(Days[Slot])) {
                Span.Begin = (Chunk << TErrorList::ChunkBits) + Slot;
                Found = true;
                break;
            }
        }
    }
    if (!Found)
        return {};
    for (std::size_t Chunk = Errors.ChunkCount(); Chunk-- > 0;) {
        const std::span<const std::int32_t> Days = Errors.DayChunk(Chunk);
        for (std::size_t Slot = Days.size(); Slot-- > 0;) {
            if (Window.Contains(Days[Slot])) {
                Span.End = (Chunk << TErrorList::ChunkBits) + Slot + 1;
                return Span;
            }
        }
    }
    return Span;
}

// Everything a search needs to know, shared read-only by the threads.
struct TSearchPlan {
    const TErrorList& Errors;
    TDayWindow Window;
    std::string_view Code;
    std::optional<std::uint32_t> CodeGroup; // when searching by code
    bool GroupIsExact = false;              // every member of the group is the code itself
    std::size_t Cap = 0;
    // The description: Scan must be found in it (nothing when empty), then each of AlsoFound,
    // then the pattern must match (when there is one).
    const TKeywordFinder* Scan = nullptr;
    bool ScanIsRare = false; // few enough descriptions hold it for a scan of the bytes
    std::span<const TKeywordFinder> AlsoFound;
    const TPatternMatcher* Pattern = nullptr;
    const std::atomic<bool>* Cancel = nullptr; // the person's stop (pass_stop.h)
};

// What the search of one part of the records found.
struct TPartFound {
    std::size_t InRange = 0;
    std::size_t Matches = 0;
    std::vector<std::size_t> Shown; // the part's first matches, at most Cap
    std::optional<std::size_t> TooComplexAt;
};

// The search of the records of one part, on one thread.
class TPartSearch {
public:
    TPartSearch(const TSearchPlan& Plan, TPartFound& Found, std::atomic<bool>& Stop)
        : Plan_(Plan), Errors_(Plan.Errors), Found_(Found), Stop_(Stop) {
        if (Plan.Pattern != nullptr)
            Scratch_.emplace(*Plan.Pattern);
    }

    void Run(TRecordRange Part) {
        ForEachDaySlice(Errors_, Part, [&](const TDaySlice& Slice) {
            Found_.InRange += Plan_.Window.CountIn(Slice.Days);
        });
        if (Plan_.CodeGroup) {
            SearchByCode(Part);
        } else if (Plan_.Scan != nullptr && Plan_.ScanIsRare &&
                   Plan_.Scan->size() >= MinScanLength &&
                   Found_.InRange * ScanWhenOneIn >= Part.size()) {
            ScanBytes(Part);
        } else {
            SearchEachRecord(Part);
        }
    }

private:
    // The records of the code's group in the period, the texts they need fetched ahead of use:
    // they lie far apart in the file's bytes and would otherwise be waited for one by one.
    void SearchByCode(TRecordRange Part) {
        const std::uint32_t Group = *Plan_.CodeGroup;
        std::vector<std::uint32_t> Candidates;
        Candidates.reserve(std::min(Part.size(), TErrorList::ChunkSize));
        ForEachDaySlice(Errors_, Part, [&](const TDaySlice& Slice) {
            if (StopRequested(Plan_.Cancel))
                return;
            const std::size_t Chunk = Slice.First >> TErrorList::ChunkBits;
            const std::size_t Base = Chunk << TErrorList::ChunkBits;
            const std::span<const std::uint32_t> Groups =
                Errors_.GroupChunk(Chunk).subspan(Slice.First - Base, Slice.Days.size());
            Candidates.clear();
            for (std::size_t Slot = 0; Slot < Slice.Days.size(); ++Slot) {
                if (Groups[Slot] == Group && Plan_.Window.Contains(Slice.Days[Slot]))
                    Candidates.push_back(static_cast<std::uint32_t>(Slot));
            }
            for (std::size_t K = 0; K < Candidates.size() && !Stopped(); ++K) {
                if (K + FetchAhead < Candidates.size()) {
                    const std::size_t Later = Slice.First + Candidates[K + FetchAhead];
                    if (!Plan_.GroupIsExact)
                        Prefetch(Errors_.CodeTextAt(Later).data());
                    Prefetch(Errors_.DescriptionAt(Later).data());
                }
                const std::size_t Index = Slice.First + Candidates[K];
                if (!Plan_.GroupIsExact && Errors_.CodeTextAt(Index) != Plan_.Code)
                    continue;
                TestDescription(Index, Errors_.DescriptionAt(Index), false);
            }
        });
    }

    void SearchEachRecord(TRecordRange Part) {
        ForEachDaySlice(Errors_, Part, [&](const TDaySlice& Slice) {
            if (StopRequested(Plan_.Cancel))
                return;
            for (std::size_t Slot = 0; Slot < Slice.Days.size() && !Stopped(); ++Slot) {
                if (Plan_.Window.Contains(Slice.Days[Slot])) {
                    const std::size_t Index = Slice.First + Slot;
                    TestDescription(Index, Errors_.DescriptionAt(Index), false);
                }
            }
        });
    }

    // Looks for the scanned text in the bytes from the first description of the part to the end
    // of its last, as one long text: the records' lines lie in the list's bytes one after the
    // other in file order, each description last on its line. Each place found is taken back to
    // its line; a place before the line's description (in another column) sends the scan on from
    // that description, and a place in the description, or running past its end, ends the record.
    void ScanBytes(TRecordRange Part) {
        const TKeywordFinder& Scan = *Plan_.Scan;
        const std::string_view LastText = Errors_.DescriptionAt(Part.End - 1);
        const char* const End = LastText.data() + LastText.size();
        const char* Pos = Errors_.DescriptionAt(Part.Begin).data();
        std::size_t Record = Part.Begin;
        while (!Stopped() && !StopRequested(Plan_.Cancel)) {
            const std::size_t Offset = Scan.Find({Pos, static_cast<std::size_t>(End - Pos)});
            if (Offset == TKeywordFinder::NotFound)
                break;
            const char* const Place = Pos + Offset;
            Record = LineHolding(Record, Part.End, Place);
            const std::string_view Text = Errors_.DescriptionAt(Record);
            if (Place < Text.data()) {
                Pos = Text.data();
                continue;
            }
            // Place + the scanned length lies within the scanned bytes, so it can be compared.
            if (Place + Scan.size() <= Text.data() + Text.size() &&
                Plan_.Window.Contains(Errors_.DayNumberAt(Record)))
                TestDescription(Record, Text, true);
            if (++Record == Part.End)
                break;
            Pos = Errors_.DescriptionAt(Record).data();
        }
    }

    // The record in [From, End) whose line holds Place, given that From's line starts at or before
    // it: the last one whose line starts there or earlier. The next place found is mostly a few
    // lines on, so the lines are stepped through one by one at first, then in doubling strides.
    std::size_t LineHolding(std::size_t From, std::size_t End, const char* Place) const {
        constexpr std::size_t Steps = 8;
        std::size_t Low = From; // starts by Place
        for (std::size_t Step = 0; Step < Steps; ++Step) {
            if (Low + 1 == End || Errors_.LineStartAt(Low + 1) > Place)
                return Low;
            ++Low;
        }
        std::size_t High = End; // the first known to start after Place, or End
        for (std::size_t Stride = Steps;; Stride *= 2) {
            const std::size_t Probe = Low + Stride;
            if (Probe >= End)
                break;
            if (Errors_.LineStartAt(Probe) > Place) {
                High = Probe;
                break;
            }
            Low = Probe;
        }
        while (High - Low > 1) {
            const std::size_t Middle = Low + (High - Low) / 2;
            if (Errors_.LineStartAt(Middle) <= Place)
                Low = Middle;
            else
                High = Middle;
        }
        return Low;
    }

    // Records Index as a match when its description passes the text filters; ScanFound: the
    // scanned text is known to be in it.
    void TestDescription(std::size_t Index, std::string_view Text, bool ScanFound) {
        if (!ScanFound && Plan_.Scan != nullptr && !Plan_.Scan->FoundIn(Text))
            return;
        for (const TKeywordFinder& Also : Plan_.AlsoFound) {
            if (!Also.FoundIn(Text))
                return;
        }
        if (Plan_.Pattern != nullptr) {
            switch (Plan_.Pattern->Match(Text, *Scratch_)) {
            case TMatchOutcome::NoMatch:
                return;
            case TMatchOutcome::Match:
                break;
            case TMatchOutcome::TooComplex:
                Found_.TooComplexAt = Index;
                Stop_.store(true, std::memory_order_relaxed);
                return;
            }
        }
        ++Found_.Matches;
        if (Found_.Shown.size() < Plan_.Cap)
            Found_.Shown.push_back(Index);
    }

    // Another part (or this one) met a record the pattern is too complex for.
    bool Stopped() const noexcept {
        return Plan_.Pattern != nullptr && Stop_.load(std::memory_order_relaxed);
    }

    const TSearchPlan& Plan_;
    const TErrorList& Errors_;
    TPartFound& Found_;
    std::atomic<bool>& Stop_;
    std::optional<TPatternScratch> Scratch_;
};

// Searches by the description on every thread the plan allows: the period's span of records is
// cut into parts, the parts searched on the threads of the ordered pool, and their findings
// joined in file order as they come.
TDetailResult SearchText(const TSearchPlan& Plan, const TSearchThreads& Threads) {
    TDetailResult Result;
    const std::vector<TRecordRange> Parts =
        SplitRecords(SpanOfPeriod(Plan.Errors, Plan.Window), Threads);
    std::atomic<bool> Stop{false};
    std::size_t InRange = 0;
    std::size_t Matches = 0;
    std::size_t NextPart = 0;
    const auto Next = [&]() -> std::optional<TRecordRange> {
        if (NextPart == Parts.size())
            return std::nullopt;
        return Parts[NextPart++];
    };
    const auto Search = [&](TRecordRange& Part, TPartFound& Found, std::size_t) {
        Found = TPartFound{};
        TPartSearch(Plan, Found, Stop).Run(Part);
    };
    const auto Join = [&](TRecordRange&, TPartFound& Part) {
        InRange += Part.InRange;
        Matches += Part.Matches;
        const std::size_t Room = Plan.Cap - Result.Shown.size();
        const std::size_t Take = std::min(Room, Part.Shown.size());
        Result.Shown.insert(Result.Shown.end(), Part.Shown.begin(),
                            Part.Shown.begin() + static_cast<std::ptrdiff_t>(Take));
        if (Part.TooComplexAt &&
            (!Result.TooComplexAt || *Part.TooComplexAt < *Result.TooComplexAt))
            Result.TooComplexAt = Part.TooComplexAt;
        return true;
    };
    // One thread a part: SplitRecords made no more parts than there are threads for.
    detail::RunInOrder<TRecordRange, TPartFound>(Parts.size(), Parts.size(), Next, Search, Join,
                                                 [] {});
    // The parts' counts of a search stopped part-way are short: nothing of them is answered.
    ThrowIfStopped(Plan.Cancel);
    Result.InRangeCount = ClampedCount(InRange);
    Result.MatchCount = ClampedCount(Matches);
    return Result;
}

// The code's group, if a code is given: only the records of the group whose key equals the code
// but for letter case can hold it exactly.
struct TCodeLookup {
    bool ByCode = false;
    std::optional<std::uint32_t> Group;
    bool GroupIsExact = false;
};

TCodeLookup LookUpCode(const TErrorList& Errors, std::string_view Code) {
    TCodeLookup Lookup;
    Lookup.ByCode = !Code.empty();
    if (Lookup.ByCode)
        Lookup.Group = Errors.FindGroup(Code);
    // Folding touches letters only, so a code without any is spelt one way in its group: there
    // every member is the code byte for byte, and the texts need no look (each look is a read far
    // into the file's bytes).
    Lookup.GroupIsExact = std::none_of(Code.begin(), Code.end(), [](char C) {
        return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z');
    });
    return Lookup;
}

// A search by the code alone, or with no filter: one pass on the calling thread, which memory
// keeps up with.
TDetailResult SearchWithoutText(const TErrorList& Errors, const TDateRange& Range,
                                std::string_view Code, std::size_t Limit,
                                const std::atomic<bool>* Stop) {
    TDetailResult Result;
    const std::size_t Cap = CapOf(Limit);
    const TDayWindow Window(Range);
    const TCodeLookup Lookup = LookUpCode(Errors, Code);
    const bool NoneCanMatch = Lookup.ByCode && !Lookup.Group;

    std::vector<std::uint32_t> Candidates;
    if (Lookup.Group)
        Candidates.reserve(TErrorList::ChunkSize);

    std::size_t InRange = 0;
    std::size_t Matches = 0;
    const auto Take = [&](std::size_t Index) {
        ++Matches;
        if (Result.Shown.size() < Cap)
            Result.Shown.push_back(Index);
    };

    for (std::size_t Chunk = 0; Chunk < Errors.ChunkCount(); ++Chunk) {
        ThrowIfStopped(Stop);
        const std::span<const std::int32_t> Days = Errors.DayChunk(Chunk);
        const std::size_t Base = Chunk << TErrorList::ChunkBits;
        InRange += Window.CountIn(Days);
        if (NoneCanMatch)
            continue;

        if (Lookup.ByCode) {
            // The group's records of the period in this chunk are gathered first, so that the
            // code texts they need can be fetched ahead of use.
            const std::span<const std::uint32_t> Groups = Errors.GroupChunk(Chunk);
            const std::uint32_t Group = *Lookup.Group;
            Candidates.clear();
            for (std::size_t Slot = 0; Slot < Days.size(); ++Slot) {
                if (Groups[Slot] == Group && Window.Contains(Days[Slot]))
                    Candidates.push_back(static_cast<std::uint32_t>(Slot));
            }
            if (Lookup.GroupIsExact) {
                for (const std::uint32_t Slot : Candidates)
                    Take(Base + Slot);
                continue;
            }
            for (std::size_t K = 0; K < Candidates.size(); ++K) {
                if (K + FetchAhead < Candidates.size())
                    Prefetch(Errors.CodeTextAt(Base + Candidates[K + FetchAhead]).data());
                const std::size_t Index = Base + Candidates[K];
                if (Errors.CodeTextAt(Index) == Code)
                    Take(Index);
            }
        } else if (Result.Shown.size() < Cap) {
            for (std::size_t Slot = 0; Slot < Days.size() && Result.Shown.size() < Cap; ++Slot) {
                if (Window.Contains(Days[Slot]))
                    Result.Shown.push_back(Base + Slot);
            }
        }
    }
    if (!Lookup.ByCode)
        Matches = InRange; // with no filter every record of the period matches

    Result.InRangeCount = ClampedCount(InRange);
    Result.MatchCount = ClampedCount(Matches);
    return Result;
}

// The plan of a search by the description, with the code's group looked up. Nullopt when a code
// is given that no record has: then nothing matches, and only the period needs counting.
std::optional<TSearchPlan> PlanTextSearch(const TErrorList& Errors, const TDateRange& Range,
                                          std::string_view Code, std::size_t Limit,
                                          const std::atomic<bool>* Stop) {
    const TCodeLookup Lookup = LookUpCode(Errors, Code);
    if (Lookup.ByCode && !Lookup.Group)
        return std::nullopt;
    return TSearchPlan{Errors,       TDayWindow(Range), Code,  Lookup.Group, Lookup.GroupIsExact,
                       CapOf(Limit), nullptr,           false, {},           nullptr,
                       Stop};
}

// A file of fewer records than Samples has each sampled once, not the same ones again and again.
std::size_t SampleSize(const TErrorList& Errors) noexcept {
    return std::min(Samples, Errors.size());
}

// In how many of a sample of descriptions spread over the file Finder finds its text.
std::size_t SampleCount(const TErrorList& Errors, const TKeywordFinder& Finder) {
    const std::size_t Size = SampleSize(Errors);
    std::size_t Found = 0;
    for (std::size_t S = 0; S < Size; ++S) {
        const std::string_view Text = Errors.DescriptionAt(S * Errors.size() / Size);
        Found += Finder.FoundIn(Text.substr(0, SampledBytes)) ? 1 : 0;
    }
    return Found;
}

bool IsRare(const TErrorList& Errors, const TKeywordFinder& Finder) {
    return SampleCount(Errors, Finder) * ScanWhenFoundInAtMostOneIn <= SampleSize(Errors);
}

// The literals of a pattern, the one found in the fewest of a sample of descriptions spread over
// the file first (the longer one when as few), then the others longest first. Looking for the
// rarest first rules out the most descriptions at the least cost.
std::vector<std::string> RarestFirst(const TErrorList& Errors,
                                     const std::vector<std::string>& Literals) {
    std::vector<std::string> Ordered = Literals;
    if (Ordered.size() < 2 || Errors.empty())
        return Ordered;
    std::vector<std::size_t> Found(Ordered.size(), 0);
    for (std::size_t L = 0; L < Ordered.size(); ++L)
        Found[L] = SampleCount(Errors, TKeywordFinder(Ordered[L]));
    std::size_t Best = 0;
    for (std::size_t L = 1; L < Ordered.size(); ++L) {
        if (Found[L] < Found[Best] ||
            (Found[L] == Found[Best] && Ordered[L].size() > Ordered[Best].size()))
            Best = L;
    }
    std::rotate(Ordered.begin(), Ordered.begin() + static_cast<std::ptrdiff_t>(Best),
                Ordered.begin() + static_cast<std::ptrdiff_t>(Best) + 1);
    return Ordered;
}

} // namespace

TDetailResult SearchDetails(const TErrorList& Errors, const TDateRange& Range,
                            std::string_view Code, std::string_view Keyword, std::size_t Limit,
                            const TSearchThreads& Threads, const std::atomic<bool>* Stop) {
    if (Range.FromDay > Range.ToDay)
        return {};
    if (Keyword.empty())
        return SearchWithoutText(Errors, Range, Code, Limit, Stop);
    std::optional<TSearchPlan> Plan = PlanTextSearch(Errors, Range, Code, Limit, Stop);
    if (!Plan)
        return SearchWithoutText(Errors, Range, Code, Limit, Stop);
    const TKeywordFinder Finder(Keyword);
    Plan->Scan = &Finder;
    Plan->ScanIsRare = IsRare(Errors, Finder);
    return SearchText(*Plan, Threads);
}

TDetailResult SearchDetails(const TErrorList& Errors, const TDateRange& Range,
                            std::string_view Code, const TPatternMatcher& Pattern,
                            std::size_t Limit, const TSearchThreads& Threads,
                            const std::atomic<bool>* Stop) {
    if (Range.FromDay > Range.ToDay)
        return {};
    std::optional<TSearchPlan> Plan = PlanTextSearch(Errors, Range, Code, Limit, Stop);
    if (!Plan)
        return SearchWithoutText(Errors, Range, Code, Limit, Stop);
    // The rarest text every match holds is looked for first, the next ones before the pattern
    // runs: most descriptions are ruled out without it.
    constexpr std::size_t MostAlsoFound = 2;
    const std::vector<std::string> Literals = RarestFirst(Errors, Pattern.Literals());
    std::optional<TKeywordFinder> Scan;
    std::vector<TKeywordFinder> AlsoFound;
    for (std::size_t I = 0; I < Literals.size(); ++I) {
        if (I == 0)
            Scan.emplace(Literals[I]);
        else if (AlsoFound.size() < MostAlsoFound && Literals[I].size() > 1)
            AlsoFound.emplace_back(Literals[I]);
    }
    Plan->Scan = Scan ? &*Scan : nullptr;
    Plan->ScanIsRare = Scan && IsRare(Errors, *Scan);
    Plan->AlsoFound = AlsoFound;
    Plan->Pattern = &Pattern;
    return SearchText(*Plan, Threads);
}

std::string FilterDescription(std::string_view Code, std::string_view Text, TTextFilterKind Kind) {
    std::string Description;
    if (!Code.empty()) {
        Description += "error code ";
        Description += Code;
    }
    if (!Text.empty()) {
        if (!Description.empty())
            Description += " and ";
        switch (Kind) {
        case TTextFilterKind::Keyword:
            Description += "keyword \"";
            break;
        case TTextFilterKind::Pattern:
            Description += "pattern \"";
            break;
        case TTextFilterKind::CaseSensitivePattern:
            Description += "case-sensitive pattern \"";
            break;
        }
        Description += Text;
        Description += '"';
    }
    return Description.empty() ? std::string("no filter") : Description;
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
