// SPDX-License-Identifier: GPL-3.0-or-later
#include "set_search.h"

#include "detail_search.h"
#include "keyword_finder.h"
#include "pattern_matcher.h"
#include "text_filter.h"

#include "log/file_stream.h"
#include "log/loader.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <optional>
#include <queue>

namespace vok {

namespace {

// Picks the records of a log set that pass the period, code and text filters and hands them to
// Show in order, in batches of at most MaxDetailRows. Parts share one filter, test their records
// and copy out the matches; Commit turns these into rows held for the current file, and FileDone
// merges rows and counts into the set's once the file was read. When more rows are due than one
// batch holds, the set is read again, with the last shown row as the bound the next batch starts
// after.
struct TFilter {
    TDateRange Range;
    std::string_view Code;
    TTextFilter Text;
    mutable std::atomic<bool> PatternGivenUp{false}; // a record was too complex: no answer to find
};

// What the records of one part come to: the counts, and every match with its line.
struct TPart {
    const TFilter* Filter = nullptr;
    std::int64_t InRange = 0;
    // Offsets rather than views, as appending to Lines can move its bytes.
    struct TFound {
        std::int32_t Day = 0;
        std::size_t TimeAt = 0, TimeSize = 0; // in Lines
        std::size_t LineAt = 0, LineSize = 0;
        std::int64_t Line = 0; // among the part's records of the period
    };
    std::vector<TFound> Found;
    std::string Lines;
    std::optional<TPatternScratch> Scratch;
    bool TooComplex = false;

    bool Record(std::string_view Line, const TErrorRec& Rec) {
        if (Rec.DayNumber < Filter->Range.FromDay || Rec.DayNumber > Filter->Range.ToDay)
            return true;
        // Counted before the code and text tests, so a record's place does not depend on them: a
        // match that follows two other records of the period in its part gets place 2.
        const std::int64_t Place = InRange++;
        if (!Filter->Code.empty() && Rec.CodeText != Filter->Code)
            return true;
        // Relaxed order is enough: the flag only spares further matching, while the outcome itself
        // travels in the part's TooComplex.
        if (Filter->PatternGivenUp.load(std::memory_order_relaxed))
            return true;
        switch (Filter->Text.Test(Rec.Description, false, Scratch)) {
        case TMatchOutcome::NoMatch:
            return true;
        case TMatchOutcome::Match:
            break;
        case TMatchOutcome::TooComplex:
            TooComplex = true;
            Filter->PatternGivenUp.store(true, std::memory_order_relaxed);
            return true;
        }
        const std::size_t At = Lines.size();
        Lines.append(Line);
        // TimeText has to be a view into Line for the difference to be its offset: a line appended
        // at 120 with its time 11 bytes in gives TimeAt 131.
        Found.push_back({Rec.DayNumber,
                         At + static_cast<std::size_t>(Rec.TimeText.data() - Line.data()),
                         Rec.TimeText.size(), At, Line.size(), Place});
        return true;
    }
};

// The order rows are shown in.
struct TRowOrder {
    bool ByMachine = false;
    bool operator()(const TSetMatch& A, const TSetMatch& B) const noexcept {
        if (ByMachine && A.Machine != B.Machine)
            return A.Machine < B.Machine;
        return PlaceBefore(A.Place, B.Place);
    }
};

// The first Keep matches after Bound (all, without one), in order.
class TFirstRows {
public:
    TFirstRows(std::size_t Keep, TRowOrder Order, const TSetMatch* Bound)
        : Keep_(Keep), Order_(Order), Bound_(Bound), Heap_(Order) {}

    bool Wants(const TSetMatch& Row) const {
        // Strictly after the bound: no two records share both file and line, so the order has no
        // ties and the next batch neither repeats nor skips a row.
        if (Bound_ && !Order_(*Bound_, Row))
            return false;
        // The heap's top is the row that comes last, so a full heap wants only what goes before
        // it. Keep_ has to be at least 1, or top() would be asked of an empty heap.
        return Heap_.size() < Keep_ || Order_(Row, Heap_.top());
    }
    void Take(TSetMatch Row) {
        // Bound_ is not tested here, so callers ask Wants first. With Keep_ 3 and rows 2, 5 and 9
        // held, taking 4 drops 9.
        Heap_.push(std::move(Row));
        if (Heap_.size() > Keep_)
            Heap_.pop();
    }
    std::vector<TSetMatch> Sorted() {
        std::vector<TSetMatch> Rows;
        Rows.reserve(Heap_.size());
        while (!Heap_.empty()) {
            Rows.push_back(std::move(const_cast<TSetMatch&>(Heap_.top())));
            Heap_.pop();
        }
        // The heap gives up its last row first. It is left empty, so this works once per object.
        std::reverse(Rows.begin(), Rows.end());
        return Rows;
    }

private:
    std::size_t Keep_;
    TRowOrder Order_;
    const TSetMatch* Bound_;
    std::priority_queue<TSetMatch, std::vector<TSetMatch>, TRowOrder> Heap_;
};

} // namespace

std::optional<std::string> SearchLogSet(const TLogSet& Set, const TSetSearchQuery& Query,
                                        const TSetReadOptions& Options, TSetSearchResult& Result,
                                        const TShowSetRows& Show) {
    Result = TSetSearchResult{};
    TFilter Filter;
    Filter.Range = Query.Range;
    Filter.Code = Query.Code;
    Filter.Text =
        Query.Pattern ? TTextFilter::Pattern(*Query.Pattern) : TTextFilter::Keyword(Query.Keyword);
    const TRowOrder Order{Query.ByMachine};
    const std::size_t Cap =
        Query.Limit == 0 ? std::numeric_limits<std::size_t>::max() : Query.Limit;

    // One reading of the set: counts, and the first Keep rows after Bound.
    const auto ReadOnce = [&](const TSetReadOptions& Reading, std::size_t Keep,
                              const TSetMatch* Bound, std::vector<TSetMatch>& Rows,
                              std::int64_t& InRange, std::int64_t& Matches,
                              std::vector<TSkippedFile>& Skipped) -> std::optional<std::string> {
        TFirstRows First(Keep, Order, Bound);
        InRange = Matches = 0;
        // A file's rows and counts wait until the file has proved valid.
        std::int64_t FileInRange = 0;
        std::int64_t FileMatches = 0;
        std::optional<TFirstRows> Own;
        const auto Begin = [&](TPart& Part) {
            Part.Filter = &Filter;
            Part.InRange = 0;
            Part.Found.clear();
            Part.TooComplex = false;
            // clear() would keep the room of an unusually large part; the swap gives it back,
            // while smaller buffers are reused.
            if (Part.Lines.capacity() > detail::PieceBytes)
                std::string().swap(Part.Lines);
            else
                Part.Lines.clear();
        };
        const auto Commit = [&](const TPart& Part, std::size_t File) {
            Result.TooComplex = Result.TooComplex || Part.TooComplex;
            if (!Own)
                Own.emplace(Keep, Order, Bound);
            for (const TPart::TFound& Found : Part.Found) {
                TSetMatch Row;
                Row.Machine = Set.Files[File].MachineIndex;
                Row.Place.Day = Found.Day;
                Row.Place.File = static_cast<std::uint32_t>(File);
                // Relies on parts being committed in file order: with 40 records of the period in
                // earlier parts, place 3 of this one becomes 43.
                Row.Place.Line = FileInRange + Found.Line;
                Row.Place.Time.assign(Part.Lines, Found.TimeAt, Found.TimeSize);
                // The ordering fields are enough to decide, so the line's text is copied only for
                // rows that stay. First only grows stricter, so a row it refuses now would be
                // refused in FileDone too.
                if (!Own->Wants(Row) || !First.Wants(Row))
                    continue;
                Row.Line.assign(Part.Lines, Found.LineAt, Found.LineSize);
                Own->Take(std::move(Row));
            }
            FileInRange += Part.InRange;
            FileMatches += static_cast<std::int64_t>(Part.Found.size());
        };
        const auto FileDone = [&](std::size_t, bool Read) {
            if (Read) {
                InRange += FileInRange;
                Matches += FileMatches;
                if (Own) {
                    for (TSetMatch& Row : Own->Sorted()) {
                        // Rows come sorted and already past the bound, so after one refusal the
                        // rest would be refused as well.
                        if (!First.Wants(Row))
                            break;
                        First.Take(std::move(Row));
                    }
                }
            }
            FileInRange = FileMatches = 0;
            Own.reset();
        };
        if (std::optional<std::string> Failure =
                StreamLogSet<TPart>(Set, Reading, Begin, Commit, FileDone, Skipped))
            return Failure;
        Rows = First.Sorted();
        return std::nullopt;
    };

    std::vector<TSetMatch> Rows;
    const std::size_t Keep = std::min(Cap, MaxDetailRows);
    if (std::optional<std::string> Failure =
            ReadOnce(Options, Keep, nullptr, Rows, Result.InRange, Result.Matches, Result.Skipped))
        return Failure;
    if (Result.TooComplex)
        return std::nullopt;
    // Cap is clamped before it turns signed: with no limit, the largest 64-bit size_t would become
    // -1 and win the minimum over Matches.
    const auto ToShow = static_cast<std::size_t>(std::min<std::int64_t>(
        Result.Matches, static_cast<std::int64_t>(
                            std::min<std::size_t>(Cap, std::numeric_limits<std::int64_t>::max()))));
    std::size_t Shown = Rows.size();
    Show(Rows);

    // More rows than are held at once: the next ones, after the last shown, from the files that
    // were read.
    std::vector<bool> Read(Set.Files.size(), true);
    // Later readings leave out the files skipped the first time, so that their match count can be
    // compared with the first.
    for (const TSkippedFile& Skip : Result.Skipped)
        Read[Skip.File] = false;
    TSetReadOptions Again = Options;
    Again.Only = &Read;
    Again.KeepGoing = false;
    while (Shown < ToShow) {
        // Moved out of Rows because ReadOnce replaces Rows while still comparing against the
        // bound.
        const TSetMatch Bound = std::move(Rows.back());
        std::int64_t InRange = 0;
        std::int64_t Matches = 0;
        std::vector<TSkippedFile> Skipped;
        // A failure, a missing batch or another match count means the files no longer match the
        // first reading. The empty test also keeps the next Rows.back() valid.
        if (ReadOnce(Again, std::min(ToShow - Shown, MaxDetailRows), &Bound, Rows, InRange, Matches,
                     Skipped) ||
            Rows.empty() || Matches != Result.Matches)
            throw TFileChangedError();
        Shown += Rows.size();
        Show(Rows);
    }
    return std::nullopt;
}

} // namespace vok
