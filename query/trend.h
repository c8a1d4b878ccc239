// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How the codes of a period spread over its days: records counted per day, week or month for a
// few code groups, and for every group the first and last day seen and the count of the period
// of equal length just before.

#include "log/error_list.h"
#include "log/summary.h"
#include "period.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vok {

enum class TBucketSize { Auto, Day, Week, Month };

// The period as it was chosen: the records it takes (exactly those the summary counts) and its
// own first and last day where it has them. "Past N days" has both, today - N and today (records
// dated after today are in it too, and the buckets reach them); a From..To range has both; a side
// left open has none, and the first or last record date of the period stands in for it.
struct TTrendPeriod {
    TDateRange Range;
    std::optional<std::int32_t> FirstDay;
    std::optional<std::int32_t> LastDay;
    // A first day before the log's first record gives way to that record's day: a chart of a
    // century of empty months would leave the log's own weeks a sliver at its edge.
    bool FromLogStart = false;
};

TTrendPeriod PastDaysTrendPeriod(std::int32_t TodayDay, std::int32_t Days) noexcept;
// A side at NoLowerBound, or at NoUpperBound or 9999-12-31 (an empty date edit), is open.
TTrendPeriod RangeTrendPeriod(const TDateRange& Range) noexcept;
// The trend's period for a chosen period, Range being what RangeOf made of it.
TTrendPeriod TrendPeriodOf(const TPeriodChoice& Choice, const TDateRange& Range) noexcept;

// Auto: days up to 120 days, weeks up to two years (731 days), months beyond.
inline constexpr std::int64_t AutoDaysUpTo = 120;
inline constexpr std::int64_t AutoWeeksUpTo = 731;
// More buckets than this are refused for a chosen size (months never reach it: 11000 years of
// dates hold 132000 of them).
inline constexpr std::size_t MaxBuckets = 150000;

TBucketSize AutoBucketSize(std::int64_t Days) noexcept;
// The first day of the day, week (its Monday) or month that holds Day; Auto counts as Day.
std::int32_t BucketStartOf(std::int32_t Day, TBucketSize Size) noexcept;
// The first day of the bucket after the one that starts on Start.
std::int32_t NextBucketStart(std::int32_t Start, TBucketSize Size) noexcept;
// "auto", "day", "week", "month".
const char* BucketSizeName(TBucketSize Size) noexcept;

// Which groups get a column: Own in this order, then "Other", which counts every group not in
// Own, or, when OtherGroups is given, only those of its groups that are not in Own. The records
// of the remaining groups are in no column but still in the bucket's total.
struct TTrendColumns {
    std::vector<std::uint32_t> Own;
    std::optional<std::vector<std::uint32_t>> OtherGroups;
};

// What one group did in the period, and in the period before it.
struct TGroupTrend {
    std::int64_t Count = 0;    // records in the period
    std::int32_t FirstDay = 0; // earliest and latest day of them; meaningless when Count is 0
    std::int32_t LastDay = 0;
    std::int64_t Previous = 0; // records in the previous period (0 without one)
};

struct TTrend {
    TBucketSize Size = TBucketSize::Day; // never Auto
    // The days the buckets cover: the period's first and last day (or the record dates standing
    // in for open sides). No bucket at all when FirstDay > LastDay (an open side and no record).
    // With FromLogStart, a period that starts before the log's first record is covered from that
    // record on.
    std::int32_t FirstDay = 0;
    std::int32_t LastDay = -1;
    bool StartsAtLogStart = false; // FirstDay is the log's first record day, not the period's
    // The calendar first day of each bucket, in order, without gaps; the first and last bucket
    // may begin before FirstDay or end after LastDay (a week or month cut by the period).
    std::vector<std::int32_t> Starts;
    std::size_t OwnColumns = 0;
    // Starts.size() rows of OwnColumns + 1 counts: the own columns, then "Other".
    std::vector<std::int64_t> Counts;
    std::vector<std::int64_t> Totals; // every record of the period in each bucket
    std::int64_t Total = 0;
    std::int64_t ColumnTotal = 0;       // the records of the own columns and "Other" together
    std::optional<TDateRange> Previous; // the previous period, when the period has both sides
    // How many days of the previous period the log reaches (from its first record on); a
    // comparison with days the log never saw would count them as days without errors.
    std::int64_t PreviousCoveredDays = 0;
    std::vector<TGroupTrend> Groups; // by group number of the list
    bool TooManyBuckets = false; // a chosen size would need more than MaxBuckets: nothing counted

    std::size_t BucketCount() const noexcept { return Starts.size(); }
    std::int64_t CountAt(std::size_t Bucket, std::size_t Column) const noexcept {
        return Counts[Bucket * (OwnColumns + 1) + Column];
    }
    // The days of a bucket that lie in the covered days.
    TDateRange BucketDays(std::size_t Bucket) const noexcept;
    std::int64_t PreviousDays() const noexcept {
        return Previous ? std::int64_t{Previous->ToDay} - Previous->FromDay + 1 : 0;
    }
};

// The previous period and how much of it the log covers: "previous period 2024-01-01 to
// 2024-01-31 (the log covers 12 of its 31 days)"; empty without a previous period.
std::string PreviousPeriodText(const TTrend& Trend);

// The count axis of a chart whose highest bar is Highest: whole steps of 1, 2 or 5 times a power
// of ten, at most MaxSteps of them, up to Top (a multiple of Step, at least Highest and 1).
struct TCountAxis {
    std::int64_t Top = 1;
    std::int64_t Step = 1;
};
TCountAxis CountAxisFor(std::int64_t Highest, std::int64_t MaxSteps = 8) noexcept;

// The period before Period, of its length, when Period has both sides.
std::optional<TDateRange> PreviousPeriodOf(const TTrendPeriod& Period) noexcept;

// What a trend is drawn from: per group, the records of the period by day and the count of the
// previous period. The loaded list fills one in a pass over its records; a streamed file fills
// one per part of the file and joins them, so both answer through the same figures.
struct TDayCount {
    std::int32_t Day = 0;
    std::int64_t Count = 0;
};
struct TTrendTally {
    // Per group: the days of the period with a record, in ascending order, each once.
    std::vector<std::vector<TDayCount>> Days;
    std::vector<std::int64_t> Previous;  // per group
    std::int32_t LogFirst = NoRecordDay; // the earliest day of every record, in the period or not
    static constexpr std::int32_t NoRecordDay = std::numeric_limits<std::int32_t>::max();

    std::size_t GroupCount() const noexcept { return Days.size(); }
    void AddGroups(std::size_t Count);
    // A record of the period, in any order of days (records of a log are mostly in order, and
    // then the day is the last one of its group's list, or comes after it).
    void AddDay(std::uint32_t Group, std::int32_t Day, std::int64_t Count = 1) {
        std::vector<TDayCount>& Own = Days[Group];
        if (!Own.empty() && Own.back().Day == Day)
            Own.back().Count += Count;
        else
            Own.push_back({Day, Count});
    }
    // Puts every group's days in ascending order, each once, after AddDay took them out of order.
    void Settle();
    // Adds a settled Part, whose group P is this tally's group GroupOf[P].
    void Join(const TTrendTally& Part, std::span<const std::uint32_t> GroupOf);
};

// The tally of the list's records for Period, by the list's group numbers. Stop, when set
// (log/pass_stop.h), ends it within one chunk of the list by throwing TPassCancelled.
TTrendTally TallyOfList(const TErrorList& Errors, const TTrendPeriod& Period,
                        const std::atomic<bool>* Stop = nullptr);

// The trend of the records a settled tally counted for Period (by the tally's group numbers).
// Size Auto picks by the number of covered days.
TTrend BuildTrend(const TTrendTally& Tally, const TTrendPeriod& Period, TBucketSize Size,
                  const TTrendColumns& Columns);
// The same from the loaded list: its tally, then the trend of it; Stop as TallyOfList takes it.
TTrend BuildTrend(const TErrorList& Errors, const TTrendPeriod& Period, TBucketSize Size,
                  const TTrendColumns& Columns, const std::atomic<bool>* Stop = nullptr);

// The group of each of the given summary rows (a row names its group by a code text that equals
// the group's but for ASCII letter case).
std::vector<std::uint32_t> GroupsOfRows(const TErrorList& Errors, const TSummaryList& Summary,
                                        std::span<const std::size_t> Rows);

// The context of one code, as texts: share of the period's records in percent with one decimal,
// first and last day seen, the previous period's count and the change against it ("+n", "-n",
// "0" and a percentage with one decimal and a sign, or "new" when the code was absent before).
// Previous, Change and ChangePercent are empty when the period has no previous period, or when
// the log covers none of it.
inline constexpr const char* NewCodeText = "new";
struct TCodeContext {
    std::string Share;
    std::string FirstSeen;
    std::string LastSeen;
    std::string Previous;
    std::string Change;
    std::string ChangePercent; // "+42.9", "-50.0", "0.0"; "new" when Previous is 0
};
TCodeContext CodeContextOf(const TTrend& Trend, std::uint32_t Group);

// "+3 (+42.9%)", "new", or empty: the change as one text.
std::string ChangeText(const TCodeContext& Context);

// Value with one decimal, rounded half away from zero, in any locale: 12.5, 0.0, 100.0.
std::string OneDecimal(double Value);

} // namespace vok
