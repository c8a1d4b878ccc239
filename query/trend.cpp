// SPDX-License-Identifier: GPL-3.0-or-later
#include "trend.h"

#include "calendar.h"
#include "day_window.h"
#include "decimal.h"
#include "log/ascii_fold.h"
#include "log/pass_stop.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <unordered_map>

namespace vok {

namespace {

// The bucket starts from the one holding First to the one holding Last; empty (and Overflow set)
// when there would be more than MaxBuckets.
std::vector<std::int32_t> BucketStarts(std::int32_t First, std::int32_t Last, TBucketSize Size,
                                       bool& Overflow) {
    std::vector<std::int32_t> Starts;
    Overflow = false;
    // BuildTrend passes 0 and -1 when no day is covered: no buckets, and not an overflow.
    if (First > Last)
        return Starts;
    // The first start may lie before First, as when First falls in the middle of a week or month.
    for (std::int32_t Start = BucketStartOf(First, Size); Start <= Last;
         Start = NextBucketStart(Start, Size)) {
        // Tested before adding, so exactly MaxBuckets starts still pass; one more discards the
        // whole list instead of cutting it short.
        if (Starts.size() == MaxBuckets) {
            Overflow = true;
            return {};
        }
        Starts.push_back(Start);
    }
    return Starts;
}

// Narrows to 32 bits by stopping at the nearest limit.
std::int32_t Clamp32(std::int64_t Value) noexcept {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        Value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

} // namespace

// LastDay is today, although the range also takes records dated later; the closed period gives
// PreviousPeriodOf a length to work with.
TTrendPeriod PastDaysTrendPeriod(std::int32_t TodayDay, std::int32_t Days) noexcept {
    const TDateRange Range = PastDaysRange(TodayDay, Days);
    return TTrendPeriod{Range, Range.FromDay, TodayDay};
}

// An open side stays nullopt: BuildTrend then takes that side from the records, and
// PreviousPeriodOf finds no previous period.
TTrendPeriod RangeTrendPeriod(const TDateRange& Range) noexcept {
    TTrendPeriod Period{Range, std::nullopt, std::nullopt};
    if (Range.FromDay != NoLowerBound)
        Period.FirstDay = Range.FromDay;
    if (Range.ToDay != NoUpperBound && Range.ToDay < LastCalendarDayNumber)
        Period.LastDay = Range.ToDay;
    return Period;
}

TTrendPeriod TrendPeriodOf(const TPeriodChoice& Choice, const TDateRange& Range) noexcept {
    // Works today out from the range, which relies on the range starting Days before it: FromDay
    // 100 with 7 days gives 107.
    if (Choice.Way == TPeriodChoice::TWay::PastDays)
        return PastDaysTrendPeriod(Range.FromDay + Choice.Days, Choice.Days);
    return RangeTrendPeriod(Range);
}

TBucketSize AutoBucketSize(std::int64_t Days) noexcept {
    if (Days <= AutoDaysUpTo)
        return TBucketSize::Day;
    if (Days <= AutoWeeksUpTo)
        return TBucketSize::Week;
    return TBucketSize::Month;
}

// Auto acts as Day here; BuildTrend replaces Auto by a real size before it asks for starts.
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

// Start must itself be a bucket start: a week only adds 7 and does not align the day again.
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

// Clips the bucket to the covered days. With weeks starting at 100 and 107 and covered days 103 to
// 110, bucket 0 gives 103 to 106 and bucket 1 gives 107 to 110. Bucket must be less than
// Starts.size().
TDateRange TTrend::BucketDays(std::size_t Bucket) const noexcept {
    const std::int32_t Start = Starts[Bucket];
    const std::int32_t Next =
        Bucket + 1 < Starts.size() ? Starts[Bucket + 1] : NextBucketStart(Start, Size);
    return TDateRange{std::max(Start, FirstDay), std::min(Next - 1, LastDay)};
}

// The period of equal length that ends the day before this one: 100 to 106 is 7 days, so the
// previous period is 93 to 99. A period with an open side or with its days reversed has none.
std::optional<TDateRange> PreviousPeriodOf(const TTrendPeriod& Period) noexcept {
    if (!Period.FirstDay || !Period.LastDay || *Period.FirstDay > *Period.LastDay)
        return std::nullopt;
    // Computed in 64 bits, as the length of a very wide period does not fit in 32.
    const std::int64_t Length = std::int64_t{*Period.LastDay} - *Period.FirstDay + 1;
    const std::int64_t PreviousFrom = std::int64_t{*Period.FirstDay} - Length;
    if (PreviousFrom < std::numeric_limits<std::int32_t>::min())
        return std::nullopt;
    return TDateRange{Clamp32(PreviousFrom), *Period.FirstDay - 1};
}

// Days and Previous are both indexed by group number and must grow together; the groups already
// there keep their counts.
void TTrendTally::AddGroups(std::size_t Count) {
    Days.resize(Days.size() + Count);
    Previous.resize(Previous.size() + Count, 0);
}

// Leaves each group's days ascending with each day once, which Join and BuildTrend rely on. The
// counts (5,1), (3,2), (5,4) become (3,2), (5,5).
void TTrendTally::Settle() {
    for (std::vector<TDayCount>& Own : Days) {
        const auto Before = [](const TDayCount& A, const TDayCount& B) { return A.Day < B.Day; };
        if (std::is_sorted(Own.begin(), Own.end(), Before) &&
            std::adjacent_find(Own.begin(), Own.end(), [](const TDayCount& A, const TDayCount& B) {
                return A.Day == B.Day;
            }) == Own.end())
            continue;
        std::stable_sort(Own.begin(), Own.end(), Before);
        // Compacts in place: Kept never passes I, so no entry is overwritten before it is read.
        std::size_t Kept = 0;
        for (std::size_t I = 0; I < Own.size(); ++I) {
            if (Kept > 0 && Own[Kept - 1].Day == Own[I].Day)
                Own[Kept - 1].Count += Own[I].Count;
            else
                Own[Kept++] = Own[I];
        }
        Own.resize(Kept);
    }
}

// Adds Part, whose group P is this tally's group GroupOf[P]. Those groups must have been added
// here before, GroupOf needs an entry for each group of Part, and the days of both tallies must be
// settled.
void TTrendTally::Join(const TTrendTally& Part, std::span<const std::uint32_t> GroupOf) {
    LogFirst = std::min(LogFirst, Part.LogFirst);
    std::vector<TDayCount> Merged;
    for (std::size_t P = 0; P < Part.Days.size(); ++P) {
        const std::uint32_t G = GroupOf[P];
        Previous[G] += Part.Previous[P];
        const std::vector<TDayCount>& From = Part.Days[P];
        if (From.empty())
            continue;
        std::vector<TDayCount>& Own = Days[G];
        // A log in time order only ever adds days after the ones already counted.
        std::size_t Start = 0;
        // Two parts may meet within one day: (10,2) at the end of Own and (10,3), (11,1) in From
        // give (10,5), and then (11,1) is appended.
        if (!Own.empty() && Own.back().Day == From.front().Day) {
            Own.back().Count += From.front().Count;
            Start = 1;
        }
        // The order of the tests matters: back() needs a day in Own, and From[Start] does not
        // exist when the shared day was the only one.
        if (Own.empty() || Start == From.size() || Own.back().Day < From[Start].Day) {
            Own.insert(Own.end(), From.begin() + static_cast<std::ptrdiff_t>(Start), From.end());
            continue;
        }
        Merged.clear();
        Merged.reserve(Own.size() + From.size());
        std::size_t I = 0;
        std::size_t J = Start;
        // Merges two ascending lists into one, adding the counts of a day both have, so the result
        // is settled again.
        while (I < Own.size() || J < From.size()) {
            if (J == From.size() || (I < Own.size() && Own[I].Day < From[J].Day)) {
                Merged.push_back(Own[I++]);
            } else if (I == Own.size() || From[J].Day < Own[I].Day) {
                Merged.push_back(From[J++]);
            } else {
                Merged.push_back({Own[I].Day, Own[I].Count + From[J].Count});
                ++I;
                ++J;
            }
        }
        // The swap hands Own's old storage to Merged, to be used again for the next group.
        Own.swap(Merged);
    }
}

TTrendTally TallyOfList(const TErrorList& Errors, const TTrendPeriod& Period,
                        const std::atomic<bool>* Stop) {
    TTrendTally Tally;
    Tally.AddGroups(Errors.GroupCount());
    const TDayWindow Window(Period.Range);
    const std::optional<TDateRange> Previous = PreviousPeriodOf(Period);
    // Days 1 to 0 form an empty range that stands in when there is no previous period.
    const TDayWindow Before(Previous.value_or(TDateRange{1, 0}));
    std::int32_t LogFirst = Tally.LogFirst;
    for (std::size_t C = 0; C < Errors.ChunkCount(); ++C) {
        // Stopping takes effect between chunks and leaves by exception, so no partial tally is
        // returned.
        ThrowIfStopped(Stop);
        const std::span<const std::int32_t> Days = Errors.DayChunk(C);
        const std::span<const std::uint32_t> GroupOf = Errors.GroupChunk(C);
        for (std::size_t I = 0; I < Days.size(); ++I) {
            const std::int32_t Day = Days[I];
            // Taken from every record, inside the two periods or not, since BuildTrend uses it to
            // tell where the log begins.
            LogFirst = Day < LogFirst ? Day : LogFirst;
            // A record counts for one period at most, the current one first. Only its day is kept
            // there; the previous period needs just a number for each group.
            if (Window.Contains(Day))
                Tally.AddDay(GroupOf[I], Day);
            else if (Previous && Before.Contains(Day))
                ++Tally.Previous[GroupOf[I]];
        }
    }
    Tally.LogFirst = LogFirst;
    // Needed because the records may come in any order of days.
    Tally.Settle();
    return Tally;
}

TTrend BuildTrend(const TErrorList& Errors, const TTrendPeriod& Period, TBucketSize Size,
                  const TTrendColumns& Columns, const std::atomic<bool>* Stop) {
    // A reversed range can hold no record, so the list is not read; the empty tally only carries
    // the group count, which gives the result an entry for each group.
    if (Period.Range.FromDay > Period.Range.ToDay) {
        TTrendTally Empty;
        Empty.AddGroups(Errors.GroupCount());
        return BuildTrend(Empty, Period, Size, Columns);
    }
    return BuildTrend(TallyOfList(Errors, Period, Stop), Period, Size, Columns);
}

TTrend BuildTrend(const TTrendTally& Tally, const TTrendPeriod& Period, TBucketSize Size,
                  const TTrendColumns& Columns) {
    TTrend Trend;
    const TDateRange& Range = Period.Range;
    const std::size_t GroupCount = Tally.GroupCount();
    Trend.Groups.assign(GroupCount, TGroupTrend{});
    Trend.OwnColumns = Columns.Own.size();
    // Auto is settled as Day even here, so the result never carries Auto as its size.
    if (Range.FromDay > Range.ToDay) {
        Trend.Size = Size == TBucketSize::Auto ? TBucketSize::Day : Size;
        return Trend;
    }

    // The covered days: the period's own sides, widened to any record beyond them (past N days
    // takes records dated after today), and record dates for open sides.
    std::int32_t RecordsFirst = std::numeric_limits<std::int32_t>::max();
    std::int32_t RecordsLast = std::numeric_limits<std::int32_t>::min();
    for (const std::vector<TDayCount>& Own : Tally.Days) {
        if (Own.empty())
            continue;
        // front and back are the earliest and latest day only because the tally is settled.
        RecordsFirst = std::min(RecordsFirst, Own.front().Day);
        RecordsLast = std::max(RecordsLast, Own.back().Day);
    }
    // The two limits start out crossed and stay so when no group has a day in the period.
    const bool AnyRecord = RecordsFirst <= RecordsLast;
    if (Period.FirstDay) {
        Trend.FirstDay = *Period.FirstDay;
        // Moves the start up to the log's first day: with a period from day 100 and a first record
        // on day 130, the trend starts at 130 and says so in StartsAtLogStart.
        if (Period.FromLogStart && Tally.LogFirst != TTrendTally::NoRecordDay &&
            Tally.LogFirst > Trend.FirstDay) {
            Trend.FirstDay = Tally.LogFirst;
            Trend.StartsAtLogStart = true;
        }
    } else {
        Trend.FirstDay = RecordsFirst;
    }
    // A record dated after the period's last day moves the end out to it, so that it still falls
    // in a bucket.
    if (Period.LastDay)
        Trend.LastDay = AnyRecord ? std::max(*Period.LastDay, RecordsLast) : *Period.LastDay;
    else
        Trend.LastDay = RecordsLast;
    // No day is covered, as when both sides are open and there are no records, or when the log
    // starts after the period's end. The pair 0 and -1 makes the length below 0 and the list of
    // starts empty.
    if (Trend.FirstDay > Trend.LastDay) {
        Trend.FirstDay = 0;
        Trend.LastDay = -1;
        Trend.StartsAtLogStart = false;
    }

    Trend.Previous = PreviousPeriodOf(Period);
    // Counts the days of the previous period on or after the log's first record. For 93 to 99 a
    // log from day 96 covers 4; one from day 120 would give a negative number, which is held at 0.
    if (Trend.Previous) {
        const std::int64_t From =
            std::max(std::int64_t{Trend.Previous->FromDay}, std::int64_t{Tally.LogFirst});
        Trend.PreviousCoveredDays = std::max<std::int64_t>(Trend.Previous->ToDay - From + 1, 0);
    }

    const std::int64_t Days = std::int64_t{Trend.LastDay} - Trend.FirstDay + 1;
    Trend.Size = Size == TBucketSize::Auto ? AutoBucketSize(Days) : Size;
    bool Overflow = false;
    Trend.Starts = BucketStarts(Trend.FirstDay, Trend.LastDay, Trend.Size, Overflow);
    // The covered days, the size and the previous period are set by now, but every group's counts
    // are still zero and Counts and Totals are empty; check TooManyBuckets before reading them.
    if (Overflow) {
        Trend.TooManyBuckets = true;
        return Trend;
    }

    // Counted with one more column than kept, for the groups in no column.
    const std::size_t Kept = Trend.OwnColumns + 1;
    // With two own columns Kept is 3 and Stride is 4: columns 0 and 1 are the own ones, 2 is the
    // other groups and 3 the groups in no column.
    const std::size_t Stride = Kept + 1;
    const auto OtherColumn = static_cast<std::uint32_t>(Trend.OwnColumns);
    const auto NoColumn = static_cast<std::uint32_t>(Kept);
    // Without OtherGroups every group that has no own column falls into the other column; with it,
    // only the groups it lists do.
    std::vector<std::uint32_t> ColumnOf(GroupCount, Columns.OtherGroups ? NoColumn : OtherColumn);
    if (Columns.OtherGroups) {
        for (const std::uint32_t G : *Columns.OtherGroups)
            if (G < GroupCount)
                ColumnOf[G] = OtherColumn;
    }
    // Runs last, so an own column wins over the other column. A number outside the tally, such as
    // the NotFound of GroupsOfRows, is passed over and its column stays at zero.
    for (std::size_t K = 0; K < Columns.Own.size(); ++K)
        if (Columns.Own[K] < GroupCount)
            ColumnOf[Columns.Own[K]] = static_cast<std::uint32_t>(K);

    // Every day of the period's records lies in [FirstDay, LastDay], and so in a bucket; a
    // group's days are in order, so its bucket only moves on.
    std::vector<std::int64_t> Cells(Trend.Starts.size() * Stride, 0);
    for (std::size_t G = 0; G < GroupCount; ++G) {
        TGroupTrend& T = Trend.Groups[G];
        // Set before the test for days, so a group seen only in the previous period keeps its
        // count.
        if (Trend.Previous)
            T.Previous = Tally.Previous[G];
        const std::vector<TDayCount>& Own = Tally.Days[G];
        if (Own.empty() || Trend.Starts.empty())
            continue;
        T.FirstDay = Own.front().Day;
        T.LastDay = Own.back().Day;
        // The last bucket that starts on or before the day: with starts 100, 107 and 114, day 110
        // finds index 2 and so bucket 1. The first start is never after FirstDay, so the
        // subtraction does not go below 0.
        std::size_t Bucket = static_cast<std::size_t>(
            std::upper_bound(Trend.Starts.begin(), Trend.Starts.end(), Own.front().Day) -
            Trend.Starts.begin() - 1);
        for (const TDayCount& Day : Own) {
            // A loop, not a single step, because a group may have no records for several buckets.
            while (Bucket + 1 < Trend.Starts.size() && Trend.Starts[Bucket + 1] <= Day.Day)
                ++Bucket;
            T.Count += Day.Count;
            Cells[Bucket * Stride + ColumnOf[G]] += Day.Count;
        }
    }

    Trend.Counts.resize(Trend.Starts.size() * Kept);
    Trend.Totals.resize(Trend.Starts.size());
    for (std::size_t B = 0; B < Trend.Starts.size(); ++B) {
        std::int64_t Sum = 0;
        // The last column enters Totals and Total but not Counts and ColumnTotal: a bucket with 3
        // in own columns, 2 in the other and 4 in none adds 9 to Total and 5 to ColumnTotal.
        for (std::size_t K = 0; K < Stride; ++K) {
            const std::int64_t Count = Cells[B * Stride + K];
            Sum += Count;
            if (K < Kept) {
                Trend.Counts[B * Kept + K] = Count;
                Trend.ColumnTotal += Count;
            }
        }
        Trend.Totals[B] = Sum;
        Trend.Total += Sum;
    }
    return Trend;
}

std::vector<std::uint32_t> GroupsOfRows(const TErrorList& Errors, const TSummaryList& Summary,
                                        std::span<const std::size_t> Rows) {
    constexpr std::uint32_t NotFound = std::numeric_limits<std::uint32_t>::max();
    // Groups[K] belongs to Rows[K]; a row whose code no group has keeps NotFound.
    std::vector<std::uint32_t> Groups(Rows.size(), NotFound);
    // Members of a group share its code, so only groups of a wanted code need their texts read.
    std::unordered_multimap<std::int32_t, std::size_t> Wanted;
    Wanted.reserve(Rows.size());
    // A multimap, since rows with different code texts may share one number; the text comparison
    // below tells them apart.
    for (std::size_t K = 0; K < Rows.size(); ++K)
        Wanted.emplace(Summary[Rows[K]].Code, K);
    for (std::size_t G = 0; G < Errors.GroupCount(); ++G) {
        const TCodeGroup& Group = Errors.Group(static_cast<std::uint32_t>(G));
        const auto [First, Last] = Wanted.equal_range(Group.Code);
        for (auto It = First; It != Last; ++It) {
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
    // A value too long for the buffer gives 0.0 instead of a cut-off number.
    if (Error != std::errc{})
        return "0.0";
    std::string Result(Text, End);
    // A small negative value such as -0.04 rounds to -0.0, which is shown without its sign.
    if (Result == "-0.0")
        Result = "0.0";
    return Result;
}

// With 12 records now, 8 before and 48 in the whole trend, Share is 25.0, Change +4 and
// ChangePercent +50.0. A group number beyond the trend's groups counts as one without records.
TCodeContext CodeContextOf(const TTrend& Trend, std::uint32_t Group) {
    TCodeContext Context;
    const TGroupTrend G = Group < Trend.Groups.size() ? Trend.Groups[Group] : TGroupTrend{};
    Context.Share = OneDecimal(Trend.Total > 0 ? 100.0 * static_cast<double>(G.Count) /
                                                     static_cast<double>(Trend.Total)
                                               : 0.0);
    if (G.Count > 0) {
        Context.FirstSeen = DayText(G.FirstDay);
        Context.LastSeen = DayText(G.LastDay);
    }
    // Without covered days to compare with, Previous, Change and ChangePercent stay empty, and
    // ChangeText then gives an empty text.
    if (!Trend.Previous || Trend.PreviousCoveredDays == 0)
        return Context;
    Context.Previous = DecimalText(G.Previous);
    const std::int64_t Change = std::int64_t{G.Count} - G.Previous;
    if (Change > 0)
        Context.Change.push_back('+');
    AppendDecimal(Context.Change, Change);
    // There is no percentage of zero, so a fixed text takes its place; ChangeText recognises it
    // and shows it alone.
    if (G.Previous == 0) {
        Context.ChangePercent = std::string(NewCodeText);
    } else {
        const std::string Percent =
            OneDecimal(100.0 * static_cast<double>(Change) / static_cast<double>(G.Previous));
        // Only the plus is added by hand; a minus comes with the number.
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
    // A previous period wholly before the log is named but marked as not compared, in step with
    // CodeContextOf; one covered in full gets no remark.
    if (Trend.PreviousCoveredDays == 0)
        Text += " (before the log: not compared)";
    else if (Trend.PreviousCoveredDays < Days)
        Text += " (the log covers " + DecimalText(Trend.PreviousCoveredDays) + " of its " +
                DecimalText(Days) + " days)";
    return Text;
}

// Tries the steps 1, 2, 5, 10, 20, 50 and so on until few enough reach Highest. For 37 with at
// most 5 steps, step 5 needs 8 and step 10 needs 4, so the axis ends at 40. Values below 1 count
// as 1.
TCountAxis CountAxisFor(std::int64_t Highest, std::int64_t MaxSteps) noexcept {
    const std::int64_t Wanted = std::max<std::int64_t>(Highest, 1);
    const std::int64_t Steps = std::max<std::int64_t>(MaxSteps, 1);
    for (std::int64_t Power = 1;; Power *= 10) {
        for (const std::int64_t Factor : {1, 2, 5}) {
            const std::int64_t Step = Factor * Power;
            const std::int64_t Count = (Wanted + Step - 1) / Step;
            // The second test ends the search for very large counts before Power can overflow,
            // even if more steps than asked for remain.
            if (Count <= Steps || Power > std::numeric_limits<std::int64_t>::max() / 100)
                return TCountAxis{Count * Step, Step};
        }
    }
}

// Gives a text such as +4 (+50.0%).
std::string ChangeText(const TCodeContext& Context) {
    if (Context.ChangePercent.empty() || Context.ChangePercent == NewCodeText)
        return Context.ChangePercent;
    return Context.Change + " (" + Context.ChangePercent + "%)";
}

} // namespace vok
