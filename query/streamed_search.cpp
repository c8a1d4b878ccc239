// SPDX-License-Identifier: GPL-3.0-or-later
#include "streamed_search.h"

#include "keyword_finder.h"
#include "pattern_matcher.h"
#include "pattern_texts.h"
#include "text_filter.h"

#include "log/error_record.h"
#include "log/file_reader.h"
#include "log/file_stream.h"
#include "log/file_text.h"
#include "log/line_buffer.h"
#include "log/loader.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

namespace vok {

namespace {

// How many rows are kept while the file is read; more are shown by a second reading.
constexpr std::size_t KeptRows = MaxDetailRows;

// What a record must pass: the period, the code, then the description's text.
struct TSearchFilter {
    TDateRange Range;
    std::string_view Code;
    TTextFilter Text;
    // Set once a record the pattern is too complex for has been taken in file order: the parts
    // after it need not match any more, the answer is that record.
    std::atomic<bool> PatternGivenUp{false};
};

// The record the pattern was too complex for, as the message names it.
struct TTooComplex {
    std::uint64_t Index = 0; // among the records of the part, then of the file
    std::string DateText, TimeText, CodeText;
};

// What the records of one part come to: the counts, and the lines of its first matches.
struct TSearchPart {
    TSearchFilter* Filter = nullptr;
    std::size_t KeepAtMost = 0;
    std::int64_t InRange = 0;
    std::int64_t Matches = 0;
    std::uint64_t Records = 0;
    std::size_t KeptCount = 0;
    // The first kept line is the one that straddled the pieces before the part, too long to copy:
    // the reading's own buffer of it is taken over when the part is committed.
    bool KeepStraddle = false;
    std::size_t StraddleLineSize = 0;
    std::string Kept; // the other kept lines, each followed by an LF
    std::optional<TPatternScratch> Scratch;
    std::optional<TTooComplex> TooComplex;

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

    bool ScanIn(std::string_view Description) {
        const TKeywordFinder* const Scan = Filter->Text.Scan();
        if (Scan == nullptr || Scan->empty())
            return true;
        const TKeywordFinder& Finder = *Scan;
        const char* const Begin = Description.data();
        if (NextPlace == nullptr || NextPlace < Begin) {
            const std::size_t Place =
                Finder.Find({Begin, static_cast<std::size_t>(SpanEnd - Begin)});
            NextPlace = Place == TKeywordFinder::NotFound ? SpanEnd : Begin + Place;
        }
        return NextPlace != SpanEnd && NextPlace + Finder.size() <= Begin + Description.size();
    }

    bool TextMatches(std::uint64_t Index, const TErrorRec& Rec) {
        // Once the answer is a record the pattern is too complex for, no later match counts.
        if (Filter->Text.Matcher() != nullptr &&
            (TooComplex || Filter->PatternGivenUp.load(std::memory_order_relaxed)))
            return false;
        switch (Filter->Text.Test(Rec.Description, true, Scratch)) {
        case TMatchOutcome::NoMatch:
            return false;
        case TMatchOutcome::Match:
            return true;
        case TMatchOutcome::TooComplex:
            TooComplex = TTooComplex{Index, std::string(Rec.DateText), std::string(Rec.TimeText),
                                     std::string(Rec.CodeText)};
            return false;
        }
        return false;
    }

    bool Record(std::string_view Line, const TErrorRec& Rec) {
        const std::uint64_t Index = Records++;
        if (Rec.DayNumber < Filter->Range.FromDay || Rec.DayNumber > Filter->Range.ToDay)
            return true;
        ++InRange;
        if (!Filter->Code.empty() && Rec.CodeText != Filter->Code)
            return true;
        if (!ScanIn(Rec.Description) || !TextMatches(Index, Rec))
            return true;
        ++Matches;
        if (KeptCount < KeepAtMost) {
            // A line longer than a piece can only be the one that straddled the pieces, and the
            // part's first: it stays where the reading put it.
            if (KeptCount == 0 && Line.size() > detail::TLineBuffer::LongLineBytes) {
                KeepStraddle = true;
                StraddleLineSize = Line.size();
            } else {
                if (const std::size_t Bytes = Kept.size() + Line.size() + 1;
                    Bytes > Kept.capacity())
                    Kept.reserve(std::max(Bytes, 2 * Kept.capacity()));
                Kept.append(Line);
                Kept += '\n';
            }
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

// Shows lines (each ending in an LF) that a reading of the file proved to be records.
void ShowLines(std::string_view Lines, const TShowRows& Show) {
    if (Lines.empty())
        return;
    std::vector<TErrorRec> Rows;
    Rows.reserve(static_cast<std::size_t>(std::count(Lines.begin(), Lines.end(), '\n')));
    while (!Lines.empty()) {
        const std::size_t End = Lines.find('\n');
        if (!ParseErrorLine(Lines.substr(0, End), Rows.emplace_back()))
            throw TFileChangedError();
        Lines.remove_prefix(End + 1);
    }
    Show(Rows);
}

// Shows the long first line of a part, held by the reading's buffer.
void ShowLine(std::string_view Line, const TShowRows& Show) {
    TErrorRec Rec;
    if (!ParseErrorLine(Line, Rec))
        throw TFileChangedError();
    Show(std::span<const TErrorRec>(&Rec, 1));
}

// The kept rows, in file order: runs of ordinary lines, and long lines each in the buffer the
// reading held it in.
struct TKeptRun {
    std::string Lines; // each followed by an LF; empty for a long line
    detail::TLineBuffer Long;
    std::size_t LongSize = 0;
};

bool SearchFile(const std::string& FileName, TSearchFilter& Filter, std::size_t Limit,
                TDetailResult& Result, std::string& ErrMsg, const TShowRows& Show,
                TFollowedLog* Followed, const std::atomic<bool>* Stop, TOpenRefusal* Refusal) {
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

    // The first reading counts, and keeps the first matches.
    const std::size_t Keep = std::min(Cap, KeptRows);
    std::int64_t InRange = 0;
    std::int64_t Matches = 0;
    std::uint64_t RecordsBefore = 0;
    std::optional<TTooComplex> TooComplex;
    std::vector<TKeptRun> Kept;
    std::size_t KeptCount = 0;
    std::atomic<std::size_t> StillWanted{Keep};
    const auto Begin = [&](TSearchPart& Part) {
        Part.Filter = &Filter;
        Part.KeepAtMost = StillWanted.load(std::memory_order_relaxed);
        Part.InRange = Part.Matches = 0;
        Part.Records = 0;
        Part.KeptCount = 0;
        Part.KeepStraddle = false;
        Part.StraddleLineSize = 0;
        Part.TooComplex.reset();
        // A part object is used again and again: the room of a long line kept is not, nor any
        // room once no more rows are wanted.
        if (Part.KeepAtMost == 0 || Part.Kept.capacity() > detail::PieceBytes)
            std::string().swap(Part.Kept);
        else
            Part.Kept.clear();
    };
    const auto Count = [&](TSearchPart& Part, detail::TLineBuffer& Straddle) {
        if (Part.TooComplex && !TooComplex) {
            TooComplex = std::move(Part.TooComplex);
            TooComplex->Index += RecordsBefore;
            Filter.PatternGivenUp.store(true, std::memory_order_relaxed);
        }
        RecordsBefore += Part.Records;
        if (TooComplex) {
            // The answer is known; the rest of the file is read only to prove it valid.
            std::vector<TKeptRun>().swap(Kept);
            return true;
        }
        InRange += Part.InRange;
        Matches += Part.Matches;
        std::size_t Take = std::min(Part.KeptCount, Keep - KeptCount);
        KeptCount += Take;
        StillWanted = Keep - KeptCount;
        if (Take > 0 && Part.KeepStraddle) {
            // Taken over, not copied: a kept line may be a gigabyte.
            TKeptRun& Run = Kept.emplace_back();
            Run.Long = std::move(Straddle);
            Run.LongSize = Part.StraddleLineSize;
            --Take;
        }
        if (Take == 0)
            return true;
        // A run of its own for each part's lines, moved rather than appended to the last: the
        // kept rows then take their own bytes, not a string grown by doubling and copied again.
        const std::size_t InLines = Part.KeptCount - (Part.KeepStraddle ? 1 : 0);
        TKeptRun& Run = Kept.emplace_back();
        if (Take == InLines)
            Run.Lines.swap(Part.Kept);
        else
            Run.Lines.assign(FirstLines(Part.Kept, Take));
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
    if (TooComplex) {
        Result.TooComplexAt = static_cast<std::size_t>(TooComplex->Index);
        TErrorRec Rec;
        Rec.DateText = TooComplex->DateText;
        Rec.TimeText = TooComplex->TimeText;
        Rec.CodeText = TooComplex->CodeText;
        ErrMsg = PatternTooComplexText(Filter.Text.Matcher()->Pattern(), *Result.TooComplexAt, Rec);
        return true;
    }
    Result.InRangeCount = ClampedCount(InRange);
    Result.MatchCount = ClampedCount(Matches);

    const auto ToShow = static_cast<std::size_t>(
        std::min<std::int64_t>(Matches, static_cast<std::int64_t>(std::min<std::size_t>(
                                            Cap, std::numeric_limits<std::int64_t>::max()))));
    if (ToShow <= KeptCount) {
        for (TKeptRun& Run : Kept) {
            if (Run.LongSize > 0) {
                ShowLine(Run.Long.View().substr(0, Run.LongSize), Show);
                Run.Long.Release();
            } else {
                ShowLines(Run.Lines, Show);
                std::string().swap(Run.Lines);
            }
        }
        return true;
    }

    // More rows to show than were kept: a second reading shows them part by part, in order.
    std::vector<TKeptRun>().swap(Kept);
    Text->Rewind();
    std::size_t Shown = 0;
    StillWanted = ToShow;
    const auto ShowPart = [&](TSearchPart& Part, detail::TLineBuffer& Straddle) {
        std::size_t Take = std::min(Part.KeptCount, ToShow - Shown);
        Shown += Take;
        StillWanted = ToShow - Shown;
        if (Take > 0 && Part.KeepStraddle) {
            ShowLine(Straddle.View().substr(0, Part.StraddleLineSize), Show);
            --Take;
        }
        const std::size_t InLines = Part.KeptCount - (Part.KeepStraddle ? 1 : 0);
        ShowLines(Take == InLines ? std::string_view(Part.Kept) : FirstLines(Part.Kept, Take),
                  Show);
        return Shown < ToShow;
    };
    std::string Again;
    const detail::TStreamEnd Second =
        detail::StreamErrors<TSearchPart>(*Text, FileName, Again, Begin, ShowPart, Stop);
    if (Second == detail::TStreamEnd::Failed || Shown != ToShow)
        throw TFileChangedError();
    return true;
}

} // namespace

bool SearchErrorsFile(const std::string& FileName, const TDateRange& Range, std::string_view Code,
                      std::string_view Keyword, std::size_t Limit, TDetailResult& Result,
                      std::string& ErrMsg, const TShowRows& Show, TFollowedLog* Followed,
                      const std::atomic<bool>* Stop, TOpenRefusal* Refusal) {
    TSearchFilter Filter;
    Filter.Range = Range;
    Filter.Code = Code;
    Filter.Text = TTextFilter::Keyword(Keyword);
    return SearchFile(FileName, Filter, Limit, Result, ErrMsg, Show, Followed, Stop, Refusal);
}

bool SearchErrorsFile(const std::string& FileName, const TDateRange& Range, std::string_view Code,
                      const TPatternMatcher& Pattern, std::size_t Limit, TDetailResult& Result,
                      std::string& ErrMsg, const TShowRows& Show, TFollowedLog* Followed,
                      const std::atomic<bool>* Stop, TOpenRefusal* Refusal) {
    TSearchFilter Filter;
    Filter.Range = Range;
    Filter.Code = Code;
    Filter.Text = TTextFilter::Pattern(Pattern);
    return SearchFile(FileName, Filter, Limit, Result, ErrMsg, Show, Followed, Stop, Refusal);
}

} // namespace vok
