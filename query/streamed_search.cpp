// SPDX-License-Identifier: GPL-3.0-or-later
#include "streamed_search.h"

#include "keyword_finder.h"

#include "log/file_reader.h"
#include "log/file_stream.h"
#include "log/file_text.h"
#include "log/loader.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace vok {

namespace {

// How many rows are kept while the file is read; more are shown by a second reading.
constexpr std::size_t KeptRows = MaxDetailRows;

struct TSearchFilter {
    TDateRange Range;
    std::string_view Code;
    TKeywordFinder Finder;
};

// What the records of one part come to: the counts, and the lines of its first matches.
struct TSearchPart {
    const TSearchFilter* Filter = nullptr;
    std::size_t KeepAtMost = 0;
    std::int64_t InRange = 0;
    std::int64_t Matches = 0;
    std::size_t KeptCount = 0;
    std::string Kept; // the kept lines, each followed by an LF

    // The keyword is looked for in the rest of the span rather than in each description alone:
    // one long search passes over every line that lacks it, and a record then only asks whether
    // the first place found at or after its description's start lies wholly inside it (no later
    // place can, when that one does not).
    // Records come in file order, so a place found for one record stands for every later record
    // whose description starts at or before it.
    const char* SpanEnd = nullptr;
    const char* NextPlace = nullptr; // the last place found, SpanEnd when none; null: none sought

    void Span(const char* Data, std::size_t Size) {
        SpanEnd = Data + Size;
        NextPlace = nullptr;
    }

    bool KeywordIn(std::string_view Description) {
        const TKeywordFinder& Finder = Filter->Finder;
        if (Finder.empty())
            return true;
        const char* const Begin = Description.data();
        if (NextPlace == nullptr || NextPlace < Begin) {
            const std::size_t Place =
                Finder.Find({Begin, static_cast<std::size_t>(SpanEnd - Begin)});
            NextPlace = Place == TKeywordFinder::NotFound ? SpanEnd : Begin + Place;
        }
        return NextPlace != SpanEnd && NextPlace + Finder.size() <= Begin + Description.size();
    }

    bool Record(std::string_view Line, const TErrorRec& Rec) {
        if (Rec.DayNumber < Filter->Range.FromDay || Rec.DayNumber > Filter->Range.ToDay)
            return true;
        ++InRange;
        if (!Filter->Code.empty() && Rec.CodeText != Filter->Code)
            return true;
        if (!KeywordIn(Rec.Description))
            return true;
        ++Matches;
        if (KeptCount < KeepAtMost) {
            // Room for the line end too: a gigabyte line must not be copied again to add it.
            if (const std::size_t Bytes = Kept.size() + Line.size() + 1; Bytes > Kept.capacity())
                Kept.reserve(std::max(Bytes, 2 * Kept.capacity()));
            Kept.append(Line);
            Kept += '\n';
            ++KeptCount;
        }
        return true;
    }
};

std::int32_t ClampedCount(std::int64_t Count) noexcept {
    return static_cast<std::int32_t>(
        std::min<std::int64_t>(Count, std::numeric_limits<std::int32_t>::max()));
}

// The first Count of the kept lines (each ending in an LF).
std::string_view FirstLines(std::string_view Lines, std::size_t Count) {
    std::size_t End = 0;
    for (std::size_t I = 0; I < Count; ++I)
        End = Lines.find('\n', End) + 1;
    return Lines.substr(0, End);
}

// Shows lines that a reading of the file proved to be records.
void ShowLines(std::string_view Lines, const std::string& FileName, const TShowRows& Show) {
    if (Lines.empty())
        return;
    TErrorList Rows;
    std::string ErrMsg;
    if (!LoadErrorsBytes(Lines, FileName, Rows, ErrMsg))
        throw TFileChangedError();
    std::vector<std::size_t> Shown(Rows.size());
    std::iota(Shown.begin(), Shown.end(), std::size_t{0});
    Show(Rows, Shown);
}

} // namespace

bool SearchErrorsFile(const std::string& FileName, const TDateRange& Range, std::string_view Code,
                      std::string_view Keyword, std::size_t Limit, TDetailResult& Result,
                      std::string& ErrMsg, const TShowRows& Show, TFollowedLog* Followed,
                      const std::atomic<bool>* Stop, TOpenRefusal* Refusal) {
    Result = TDetailResult{};
    ErrMsg.clear();
    // Shared: a log to follow stays open in the position following goes on from.
    const std::shared_ptr<detail::TInputFile> File = detail::TInputFile::Open(
        FileName, Followed ? detail::TOpenMode::Live : detail::TOpenMode::Snapshot, Refusal);
    if (!File) {
        ErrMsg = UnableToOpenMessage(FileName);
        return false;
    }
    const std::unique_ptr<detail::TFileText> Text =
        detail::TFileText::Of(*File, FileName, Followed != nullptr, ErrMsg);
    if (!Text)
        return false;
    const std::size_t Cap = Limit == 0 ? std::numeric_limits<std::size_t>::max() : Limit;
    const TSearchFilter Filter{Range, Code, TKeywordFinder(Keyword)};

    // The first reading counts, and keeps the first matches.
    const std::size_t Keep = std::min(Cap, KeptRows);
    std::int64_t InRange = 0;
    std::int64_t Matches = 0;
    std::string Kept;
    std::size_t KeptCount = 0;
    std::atomic<std::size_t> StillWanted{Keep};
    const auto Begin = [&](TSearchPart& Part) {
        Part.Filter = &Filter;
        Part.KeepAtMost = StillWanted.load(std::memory_order_relaxed);
        Part.InRange = Part.Matches = 0;
        Part.KeptCount = 0;
        // A part object is used again and again: the room of a long line kept is not.
        if (Part.Kept.capacity() > detail::PieceBytes)
            std::string().swap(Part.Kept);
        else
            Part.Kept.clear();
    };
    const auto Count = [&](TSearchPart& Part) {
        InRange += Part.InRange;
        Matches += Part.Matches;
        const std::size_t Take = std::min(Part.KeptCount, Keep - KeptCount);
        if (Kept.empty() && Take == Part.KeptCount)
            Kept.swap(Part.Kept); // moved, not copied: a kept line may be a gigabyte
        else
            Kept.append(Take == Part.KeptCount ? std::string_view(Part.Kept)
                                               : FirstLines(Part.Kept, Take));
        KeptCount += Take;
        StillWanted = Keep - KeptCount;
        return true;
    };
    detail::TStreamCounts Counts;
    if (detail::StreamErrors<TSearchPart>(*Text, FileName, ErrMsg, Begin, Count, Stop, &Counts) !=
        detail::TStreamEnd::Read)
        return false;
    if (Followed) {
        Followed->Position = FollowPositionAfterReading(File, Counts.Lines, Counts.CtrlZ);
        Followed->Records = static_cast<std::size_t>(Counts.Records);
    }
    Result.InRangeCount = ClampedCount(InRange);
    Result.MatchCount = ClampedCount(Matches);

    const auto ToShow = static_cast<std::size_t>(
        std::min<std::int64_t>(Matches, static_cast<std::int64_t>(std::min<std::size_t>(
                                            Cap, std::numeric_limits<std::int64_t>::max()))));
    if (ToShow <= KeptCount) {
        ShowLines(Kept, FileName, Show);
        return true;
    }

    // More rows to show than were kept: a second reading shows them part by part, in order.
    std::string().swap(Kept);
    Text->Rewind();
    std::size_t Shown = 0;
    StillWanted = ToShow;
    const auto ShowPart = [&](TSearchPart& Part) {
        const std::size_t Take = std::min(Part.KeptCount, ToShow - Shown);
        ShowLines(Take == Part.KeptCount ? std::string_view(Part.Kept)
                                         : FirstLines(Part.Kept, Take),
                  FileName, Show);
        Shown += Take;
        StillWanted = ToShow - Shown;
        return Shown < ToShow;
    };
    std::string Again;
    const detail::TStreamEnd Second =
        detail::StreamErrors<TSearchPart>(*Text, FileName, Again, Begin, ShowPart, Stop);
    if (Second == detail::TStreamEnd::Failed || Shown != ToShow)
        throw TFileChangedError();
    return true;
}

} // namespace vok
