// SPDX-License-Identifier: GPL-3.0-or-later
#include "trend.h"

#include "calendar.h"
#include "day_window.h"
#include "decimal.h"
#include "log/ascii_fold.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <unordered_map>

namespace vok {

namespace {

// Counts an error log's records by day, week or month and by code group, compares the period with
// the equally long one before it, and words the results. A period is made first, from past days or
// a range, and BuildTrend turns it into bucket starts, a bucket-by-column count table and
// per-group figures. GroupsOfRows translates summary rows into the group numbers those columns
// take. CodeContextOf, ChangeText and PreviousPeriodText then only read the finished trend or its
// texts. Day numbers are 32-bit, so lengths and differences that could overflow are worked out in
// 64 bits.
struct TDaySpan {
    // The limits are reversed on purpose: the first matching day replaces both, and First > Last
    // afterwards means that no record matched.
    std::int32_t First = std::numeric_limits<std::int32_t>::max();
    std::int32_t Last = std::numeric_limits<std::int32_t>::min();
    std::int32_t LogFirst = std::numeric_limits<std::int32_t>::max(); // of every record
};

// The earliest and latest day of the period's records, and the earliest of all.
TDaySpan RecordDays(const TErrorList& Errors, const TDayWindow& Window) {
    TDaySpan Span;
    for (std::size_t C = 0; C < Errors.ChunkCount(); ++C) {
        std::int32_t First = Span.First;
        std::int32_t Last = Span.Last;
        std::int32_t LogFirst = Span.LogFirst;
        for (const std::int32_t Day : Errors.DayChunk(C)) {
            const bool In = Window.Contains(Day);
            First = In && Day < First ? Day : First;
            Last = In && Day > Last ? Day : Last;
            LogFirst = Day < LogFirst ? Day : LogFirst;
        }
        Span.First = First;
        Span.Last = Last;
        Span.LogFirst = LogFirst;
    }
    return Span;
}

// The bucket starts from the one holding First to the one holding Last; empty (and Overflow set)
// when there would be more than MaxBuckets.
std::vector<std::int32_t> BucketStarts(std::int32_t First, std::int32_t Last, TBucketSize Size,
                                       bool& Overflow) {
    // The first start may lie before First, as a week or month is taken from its beginning;
    // BucketDays cuts that overhang off again.
    std::vector<std::int32_t> Starts;
    Overflow = false;
    if (First > Last)
        return Starts;
    for (std::int32_t Start = BucketStartOf(First, Size); Start <= Last;
         Start = NextBucketStart(Start, Size)) {
        // Tested before adding, so exactly MaxBuckets starts are still accepted and only one more
        // gives up.
        if (Starts.size() == MaxBuckets) {
            Overflow = true;
            return {};
        }
        Starts.push_back(Start);
    }
    return Starts;
}

// The direct count, one pass over the records. Groups must come in with FirstDay at the highest
// and LastDay at the lowest value, or the comparisons below would keep a wrong day. Before is
// looked at only when HasPrevious is true.
template <bool HasPrevious>
void CountRecords(const TErrorList& Errors, const TDayWindow& Window, const TDayWindow& Before,
                  std::int32_t FirstDay, const std::uint32_t* RowOf, const std::uint32_t* ColumnOf,
                  std::int32_t* Cells, TGroupTrend* Groups) {
    for (std::size_t C = 0; C < Errors.ChunkCount(); ++C) {
        const std::span<const std::int32_t> Days = Errors.DayChunk(C);
        const std::span<const std::uint32_t> GroupOf = Errors.GroupChunk(C);
        for (std::size_t I = 0; I < Days.size(); ++I) {
            const std::int32_t Day = Days[I];
            const std::uint32_t G = GroupOf[I];
            if (Window.Contains(Day)) {
                TGroupTrend& T = Groups[G];
                ++T.Count;
                T.FirstDay = Day < T.FirstDay ? Day : T.FirstDay;
                T.LastDay = Day > T.LastDay ? Day : T.LastDay;
                // RowOf already holds the bucket's offset in Cells, so only the column is added.
                // Day - FirstDay must lie inside RowOf, which holds the covered days alone.
                ++Cells[RowOf[Day - FirstDay] + ColumnOf[G]];
            } else if (HasPrevious && Before.Contains(Day)) {
                ++Groups[G].Previous;
            }
        }
    }
}

// Records per day and group, from Lo on, for every group: one increment a record, and the
// buckets, the groups' days and the previous period read off the table afterwards. Used when the
// table is small (days times groups), which it is for any log of a few thousand codes.
constexpr std::size_t MaxDayTableCells = std::size_t{1} << 22;

// Gives one row a day from Lo to Hi, both included, with one cell a group: Lo 100 and Hi 109 make
// 10 rows, and with 3 groups day 102 and group 1 land in cell 2 * 3 + 1 = 7.
std::vector<std::int32_t> CountPerDay(const TErrorList& Errors, std::int32_t Lo, std::int32_t Hi) {
    const std::size_t GroupCount = Errors.GroupCount();
    std::vector<std::int32_t> Table(
        (static_cast<std::size_t>(std::int64_t{Hi} - Lo) + 1) * GroupCount, 0);
    const TDayWindow Window(TDateRange{Lo, Hi});
    std::int32_t* const Cells = Table.data();
    for (std::size_t C = 0; C < Errors.ChunkCount(); ++C) {
        const std::span<const std::int32_t> Days = Errors.DayChunk(C);
        const std::span<const std::uint32_t> GroupOf = Errors.GroupChunk(C);
        for (std::size_t I = 0; I < Days.size(); ++I) {
            // Unsigned arithmetic makes a day before Lo wrap round to a huge offset, so the one
            // comparison below rejects days on either side.
            const std::uint32_t Offset = static_cast<std::uint32_t>(Days[I]) - Window.From;
            if (Offset <= Window.Width)
                ++Cells[Offset * GroupCount + GroupOf[I]];
        }
    }
    return Table;
}

std::int32_t Clamp32(std::int64_t Value) noexcept {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        Value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

} // namespace

// LastDay is today even when the last days have no records, so they still appear as empty buckets;
// BuildTrend moves it on for later records in the range.
TTrendPeriod PastDaysTrendPeriod(std::int32_t TodayDay, std::int32_t Days) noexcept {
    const TDateRange Range = PastDaysRange(TodayDay, Days);
    return TTrendPeriod{Range, Range.FromDay, TodayDay};
}

// An open side stays nullopt, and BuildTrend then takes the day from the records instead of
// spreading buckets out to the limit. An end on or after the last calendar day counts as open too.
TTrendPeriod RangeTrendPeriod(const TDateRange& Range) noexcept {
    TTrendPeriod Period{Range, std::nullopt, std::nullopt};
    if (Range.FromDay != NoLowerBound)
        Period.FirstDay = Range.FromDay;
    if (Range.ToDay != NoUpperBound && Range.ToDay < LastCalendarDayNumber)
        Period.LastDay = Range.ToDay;
    return Period;
}

TBucketSize AutoBucketSize(std::int64_t Days) noexcept {
    if (Days <= AutoDaysUpTo)
        return TBucketSize::Day;
    if (Days <= AutoWeeksUpTo)
        return TBucketSize::Week;
    return TBucketSize::Month;
}

// Auto is treated as Day here and in NextBucketStart; BuildTrend settles Auto into a real size
// before it asks for buckets.
std::int32_t BucketStartOf(std::int32_t Day, TBucketSize Size) noexcept {
    switch (Size) {
    case TBucketSize::Week:
        return WeekStart(Day);
    case TBucketSize::Month:
        return MonthStart(Day);
    case TBucketSize::Auto:
    case TBucketSize::Day:
        break;
    }
    return Day;
}

// Start must itself be a bucket start: seven days on from the middle of a week is again the middle
// of one.
std::int32_t NextBucketStart(std::int32_t Start, TBucketSize Size) noexcept {
    switch (Size) {
    case TBucketSize::Week:
        return Start + 7;
    case TBucketSize::Month:
        return NextMonthStart(Start);
    case TBucketSize::Auto:
    case TBucketSize::Day:
        break;
    }
    return Start + 1;
}

const char* BucketSizeName(TBucketSize Size) noexcept {
    switch (Size) {
    case TBucketSize::Day:
        return "day";
    case TBucketSize::Week:
        return "week";
    case TBucketSize::Month:
        return "month";
    case TBucketSize::Auto:
        break;
    }
    return "auto";
}

// Cuts the bucket to the covered days. With weeks starting on 700 and 707 and covered days 703 to
// 710, bucket 0 is 703 to 706 and bucket 1 is 707 to 710. Bucket must be a valid index into
// Starts.
TDateRange TTrend::BucketDays(std::size_t Bucket) const noexcept {
    const std::int32_t Start = Starts[Bucket];
    const std::int32_t Next =
        Bucket + 1 < Starts.size() ? Starts[Bucket + 1] : NextBucketStart(Start, Size);
    return TDateRange{std::max(Start, FirstDay), std::min(Next - 1, LastDay)};
}

TTrend BuildTrend(const TErrorList& Errors, const TTrendPeriod& Period, TBucketSize Size,
                  const TTrendColumns& Columns) {
    TTrend Trend;
    const TDateRange& Range = Period.Range;
    const std::size_t GroupCount = Errors.GroupCount();
    Trend.Groups.assign(GroupCount, TGroupTrend{});
    Trend.OwnColumns = Columns.Own.size();
    // A reversed range gives a trend with no buckets, but Groups already has its zeroed entry for
    // each group, so lookups by group number still work.
    if (Range.FromDay > Range.ToDay) {
        Trend.Size = Size == TBucketSize::Auto ? TBucketSize::Day : Size;
        return Trend;
    }
    const TDayWindow Window(Range);

    // The covered days: the period's own sides, widened to any record beyond them (past N days
    // takes records dated after today), and record dates for open sides.
    const TDaySpan Records = RecordDays(Errors, Window);
    const bool AnyRecord = Records.First <= Records.Last;
    if (Period.FirstDay) {
        Trend.FirstDay = *Period.FirstDay;
        // A log that begins inside the period would otherwise show leading empty buckets for days
        // it says nothing about, so the start moves up to its first record.
        if (Period.FromLogStart && Records.LogFirst != std::numeric_limits<std::int32_t>::max() &&
            Records.LogFirst > Trend.FirstDay) {
            Trend.FirstDay = Records.LogFirst;
            Trend.StartsAtLogStart = true;
        }
    } else {
        Trend.FirstDay = Records.First;
    }
    if (Period.LastDay)
        Trend.LastDay = AnyRecord ? std::max(*Period.LastDay, Records.Last) : *Period.LastDay;
    else
        Trend.LastDay = Records.Last;
    // Reached when an open side found no record or the log begins after the period's end. 0 and -1
    // make the length come out as 0, where the extreme limits left by RecordDays would not.
    if (Trend.FirstDay > Trend.LastDay) {
        Trend.FirstDay = 0;
        Trend.LastDay = -1;
        Trend.StartsAtLogStart = false;
    }

    // The previous period has the same length and ends the day before: 100 to 109 is 10 days, so
    // it becomes 90 to 99. It uses the period's own sides, not the widened ones, and is left out
    // when it would start below the 32-bit range.
    if (Period.FirstDay && Period.LastDay && *Period.FirstDay <= *Period.LastDay) {
        const std::int64_t Length = std::int64_t{*Period.LastDay} - *Period.FirstDay + 1;
        const std::int64_t PreviousFrom = std::int64_t{*Period.FirstDay} - Length;
        if (PreviousFrom >= std::numeric_limits<std::int32_t>::min())
            Trend.Previous = TDateRange{Clamp32(PreviousFrom), *Period.FirstDay - 1};
    }
    if (Trend.Previous) {
        // Only days since the log's first record count as covered: for 90 to 99 and a log starting
        // on 95 that is 5. A log that starts later, or is empty, gives a negative number, raised
        // to 0.
        const std::int64_t From =
            std::max(std::int64_t{Trend.Previous->FromDay}, std::int64_t{Records.LogFirst});
        Trend.PreviousCoveredDays = std::max<std::int64_t>(Trend.Previous->ToDay - From + 1, 0);
    }

    const std::int64_t Days = std::int64_t{Trend.LastDay} - Trend.FirstDay + 1;
    Trend.Size = Size == TBucketSize::Auto ? AutoBucketSize(Days) : Size;
    bool Overflow = false;
    Trend.Starts = BucketStarts(Trend.FirstDay, Trend.LastDay, Trend.Size, Overflow);
    // Returns before anything is counted: the groups are still zero and Counts and Totals empty,
    // so callers must check TooManyBuckets first.
    if (Overflow) {
        Trend.TooManyBuckets = true;
        return Trend;
    }

    // Counted with one more column than kept, for the groups in no column.
    const std::size_t Kept = Trend.OwnColumns + 1;
    // With 3 own columns, Kept is 4 and Stride 5: columns 0 to 2 are the own groups, 3 the other
    // groups, and 4 takes the records of groups that belong to no column.
    const std::size_t Stride = Kept + 1;
    const auto OtherColumn = static_cast<std::uint32_t>(Trend.OwnColumns);
    const auto NoColumn = static_cast<std::uint32_t>(Kept);
    // Without a list of other groups, each group not given its own column falls into the other
    // column; with one, only the listed groups do.
    std::vector<std::uint32_t> ColumnOf(GroupCount, Columns.OtherGroups ? NoColumn : OtherColumn);
    if (Columns.OtherGroups) {
        for (const std::uint32_t G : *Columns.OtherGroups)
            if (G < GroupCount)
                ColumnOf[G] = OtherColumn;
    }
    // Done after the other groups, so a group in both lists gets its own column and is counted
    // once. The bounds check passes over the marker GroupsOfRows leaves for a row it could not
    // match; that column stays at zero.
    for (std::size_t K = 0; K < Columns.Own.size(); ++K)
        if (Columns.Own[K] < GroupCount)
            ColumnOf[Columns.Own[K]] = static_cast<std::uint32_t>(K);

    // Each covered day's row, already multiplied by the row's length.
    std::vector<std::uint32_t> RowOf(static_cast<std::size_t>(std::max<std::int64_t>(Days, 0)));
    // Buckets adjoin and are cut to the covered days, so each covered day gets a row and no index
    // falls outside RowOf. With a Stride of 5, days of bucket 2 hold 10.
    for (std::size_t B = 0; B < Trend.Starts.size(); ++B) {
        const TDateRange Own = Trend.BucketDays(B);
        for (std::int32_t Day = Own.FromDay; Day <= Own.ToDay; ++Day)
            RowOf[static_cast<std::size_t>(Day - Trend.FirstDay)] =
                static_cast<std::uint32_t>(B * Stride);
    }

    std::vector<std::int32_t> Cells(Trend.Starts.size() * Stride, 0);
    // Starting values for the minimum and maximum below; groups without a record in the period are
    // set back to 0 after counting.
    for (TGroupTrend& G : Trend.Groups) {
        G.FirstDay = std::numeric_limits<std::int32_t>::max();
        G.LastDay = std::numeric_limits<std::int32_t>::min();
    }
    // Every record of the period lies in [FirstDay, LastDay], and the previous period ends the day
    // before FirstDay.
    // No record lies before the log's first day: the table need not start earlier.
    const std::int32_t Lo = Trend.Previous ? std::max(Trend.Previous->FromDay,
                                                      std::min(Records.LogFirst, Trend.FirstDay))
                                           : Trend.FirstDay;
    const std::uint64_t TableCells =
        (static_cast<std::uint64_t>(std::int64_t{Trend.LastDay} - Lo) + 1) * GroupCount;
    // Two ways to the same figures. 730 days times 3000 groups is 2,190,000 cells, under the limit
    // of 4,194,304; with 6000 groups it is 4,380,000, and the records are counted directly.
    // Without buckets there are no covered days to tabulate, so the direct way is taken as well.
    if (!Trend.Starts.empty() && TableCells <= MaxDayTableCells) {
        const std::vector<std::int32_t> PerDay = CountPerDay(Errors, Lo, Trend.LastDay);
        for (std::int32_t Day = Lo; Day <= Trend.LastDay; ++Day) {
            const std::int32_t* Row =
                PerDay.data() + static_cast<std::size_t>(Day - Lo) * GroupCount;
            // The table holds the previous period and the covered days in one run, so the day
            // alone tells which a count belongs to.
            const bool Before = Day < Trend.FirstDay;
            const std::uint32_t Bucket =
                Before ? 0 : RowOf[static_cast<std::size_t>(Day - Trend.FirstDay)];
            for (std::size_t G = 0; G < GroupCount; ++G) {
                const std::int32_t N = Row[G];
                if (N == 0)
                    continue;
                TGroupTrend& T = Trend.Groups[G];
                if (Before) {
                    T.Previous += N;
                    continue;
                }
                T.Count += N;
                T.FirstDay = std::min(T.FirstDay, Day);
                T.LastDay = std::max(T.LastDay, Day);
                Cells[Bucket + ColumnOf[G]] += N;
            }
        }
    } else if (Trend.Previous) {
        CountRecords<true>(Errors, Window, TDayWindow(*Trend.Previous), Trend.FirstDay,
                           RowOf.data(), ColumnOf.data(), Cells.data(), Trend.Groups.data());
    } else {
        // Window stands in for the previous period, which this instance does not test.
        CountRecords<false>(Errors, Window, Window, Trend.FirstDay, RowOf.data(), ColumnOf.data(),
                            Cells.data(), Trend.Groups.data());
    }
    for (TGroupTrend& G : Trend.Groups) {
        if (G.Count == 0) {
            G.FirstDay = 0;
            G.LastDay = 0;
        }
    }

    // Counts leaves out the last working column, but Totals and Total include it. A bucket with 4
    // and 3 in own columns, 2 in the other and 1 in none has a total of 10, and adds 9 to
    // ColumnTotal.
    Trend.Counts.resize(Trend.Starts.size() * Kept);
    Trend.Totals.resize(Trend.Starts.size());
    for (std::size_t B = 0; B < Trend.Starts.size(); ++B) {
        std::int64_t Sum = 0;
        for (std::size_t K = 0; K < Stride; ++K) {
            const std::int32_t Count = Cells[B * Stride + K];
            Sum += Count;
            if (K < Kept) {
                Trend.Counts[B * Kept + K] = Count;
                Trend.ColumnTotal += Count;
            }
        }
        Trend.Totals[B] = Clamp32(Sum);
        Trend.Total += Sum;
    }
    return Trend;
}

// The result runs parallel to Rows: entry K is the group of Rows[K], or the highest 32-bit number
// when none matches. Each entry of Rows must be a valid index into Summary.
std::vector<std::uint32_t> GroupsOfRows(const TErrorList& Errors, const TSummaryList& Summary,
                                        std::span<const std::size_t> Rows) {
    constexpr std::uint32_t NotFound = std::numeric_limits<std::uint32_t>::max();
    std::vector<std::uint32_t> Groups(Rows.size(), NotFound);
    // Members of a group share its code, so only groups of a wanted code need their texts read.
    std::unordered_multimap<std::int32_t, std::size_t> Wanted;
    Wanted.reserve(Rows.size());
    for (std::size_t K = 0; K < Rows.size(); ++K)
        Wanted.emplace(Summary[Rows[K]].Code, K);
    for (std::size_t G = 0; G < Errors.GroupCount(); ++G) {
        const TCodeGroup& Group = Errors.Group(static_cast<std::uint32_t>(G));
        const auto [First, Last] = Wanted.equal_range(Group.Code);
        for (auto It = First; It != Last; ++It) {
            // Several rows may share a number yet differ in their code text, so the text decides,
            // with ASCII case ignored.
            if (detail::EqualIgnoringAsciiCase(Group.FirstCodeText,
                                               Summary[Rows[It->second]].CodeText))
                Groups[It->second] = static_cast<std::uint32_t>(G);
        }
    }
    return Groups;
}

std::string OneDecimal(double Value) {
    char Text[64];
    const auto [End, Error] =
        std::to_chars(Text, Text + sizeof Text, Value, std::chars_format::fixed, 1);
    // A number too long for the buffer comes out as "0.0".
    if (Error != std::errc{})
        return "0.0";
    std::string Result(Text, End);
    // A tiny negative number such as -0.04 rounds to "-0.0"; the sign is dropped.
    if (Result == "-0.0")
        Result = "0.0";
    return Result;
}

TCodeContext CodeContextOf(const TTrend& Trend, std::uint32_t Group) {
    TCodeContext Context;
    // A group number out of range, such as the marker from GroupsOfRows, reads as a group with no
    // records.
    const TGroupTrend G = Group < Trend.Groups.size() ? Trend.Groups[Group] : TGroupTrend{};
    Context.Share =
        OneDecimal(Trend.Total > 0 ? 100.0 * G.Count / static_cast<double>(Trend.Total) : 0.0);
    if (G.Count > 0) {
        Context.FirstSeen = DayText(G.FirstDay);
        Context.LastSeen = DayText(G.LastDay);
    }
    // With no covered day before the period there is nothing to compare: Previous, Change and
    // ChangePercent stay empty, which ChangeText turns into an empty text.
    if (!Trend.Previous || Trend.PreviousCoveredDays == 0)
        return Context;
    Context.Previous = DecimalText(G.Previous);
    const std::int64_t Change = std::int64_t{G.Count} - G.Previous;
    // Only the plus is added by hand; a minus comes with the number. A count of 30 after 40 gives
    // "-10" and "-25.0", 50 after 40 gives "+10" and "+25.0".
    if (Change > 0)
        Context.Change.push_back('+');
    AppendDecimal(Context.Change, Change);
    // A previous count of 0 has no percentage, so a word takes its place and the division is
    // avoided.
    if (G.Previous == 0) {
        Context.ChangePercent = std::string(NewCodeText);
    } else {
        const std::string Percent = OneDecimal(100.0 * static_cast<double>(Change) / G.Previous);
        if (Change > 0)
            Context.ChangePercent.push_back('+');
        Context.ChangePercent += Percent;
    }
    return Context;
}

std::string PreviousPeriodText(const TTrend& Trend) {
    if (!Trend.Previous)
        return {};
    std::string Text = "previous period " + DayText(Trend.Previous->FromDay) + " to " +
                       DayText(Trend.Previous->ToDay);
    const std::int64_t Days = Trend.PreviousDays();
    if (Trend.PreviousCoveredDays == 0)
        Text += " (before the log: not compared)";
    else if (Trend.PreviousCoveredDays < Days)
        Text += " (the log covers " + DecimalText(Trend.PreviousCoveredDays) + " of its " +
                DecimalText(Days) + " days)";
    return Text;
}

// Tries steps of 1, 2, 5, 10, 20, 50 and so on until Highest fits in MaxSteps of them, and returns
// the rounded-up top with the step. For 37 in 5 steps, 5 would need 8 and 10 needs 4, giving a top
// of 40. Arguments below 1 count as 1.
TCountAxis CountAxisFor(std::int64_t Highest, std::int64_t MaxSteps) noexcept {
    const std::int64_t Wanted = std::max<std::int64_t>(Highest, 1);
    const std::int64_t Steps = std::max<std::int64_t>(MaxSteps, 1);
    for (std::int64_t Power = 1;; Power *= 10) {
        for (const std::int64_t Factor : {1, 2, 5}) {
            const std::int64_t Step = Factor * Power;
            const std::int64_t Count = (Wanted + Step - 1) / Step;
            // The second test ends the search while Power can still be held in 64 bits.
            if (Count <= Steps || Power > std::numeric_limits<std::int64_t>::max() / 100)
                return TCountAxis{Count * Step, Step};
        }
    }
}

std::string ChangeText(const TCodeContext& Context) {
    // An empty text or the word for a new code is passed on as it is, since neither takes a
    // percent sign; otherwise the result looks like "-10 (-25.0%)".
    if (Context.ChangePercent.empty() || Context.ChangePercent == NewCodeText)
        return Context.ChangePercent;
    return Context.Change + " (" + Context.ChangePercent + "%)";
}

} // namespace vok
