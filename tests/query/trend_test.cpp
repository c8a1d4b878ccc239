// SPDX-License-Identifier: GPL-3.0-or-later
// The buckets and the context of a period, against a slow reference built on std::chrono's
// calendar, over generated records; and a small case worked out by hand.

#include "query/calendar.h"
#include "query/decimal.h"
#include "query/trend.h"
#include "test_log.h"

#include "log/summary.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <numeric>
#include <random>
#include <set>

namespace vok {
namespace {

using test::LoadLines;
using test::TLine;

// The day numbers used here share a scale on which 1970-01-01 is 2440588. Subtracting it gives the
// count of days that std::chrono's sys_days works in, so 2440589 becomes 1, which is 1970-01-02.
constexpr std::int32_t UnixEpochDay = 2440588; // 1970-01-01

// Builds the calendar date through std::chrono alone. The reference must not call the calendar
// code under test, or an error there would show up on both sides and cancel out.
std::chrono::year_month_day YmdOf(std::int32_t Day) {
    return std::chrono::year_month_day{
        std::chrono::sys_days{std::chrono::days{Day - UnixEpochDay}}};
}
// The inverse of YmdOf: sys_days counts days from 1970-01-01, and the constant shifts that count
// back onto the log's scale.
std::int32_t DayOf(const std::chrono::year_month_day& Date) {
    return static_cast<std::int32_t>(std::chrono::sys_days{Date}.time_since_epoch().count()) +
           UnixEpochDay;
}
// Lets the tests write their dates as plain numbers; year / month / day is std::chrono's own date
// syntax.
std::int32_t DayOf(int Y, unsigned M, unsigned D) {
    return DayOf(std::chrono::year{Y} / std::chrono::month{M} / std::chrono::day{D});
}

// The first day of the bucket that holds Day, the slow way.
std::int32_t ReferenceStart(std::int32_t Day, TBucketSize Size) {
    const auto Date = YmdOf(Day);
    if (Size == TBucketSize::Month)
        return DayOf(Date.year() / Date.month() / std::chrono::day{1});
    // iso_encoding numbers Monday 1 to Sunday 7, so taking off the encoding less one lands on
    // Monday. Sunday 2021-01-03 has 7 and goes back six days to 2020-12-28, in the year before.
    if (Size == TBucketSize::Week) {
        const std::chrono::weekday Weekday{std::chrono::sys_days{Date}};
        return Day - static_cast<std::int32_t>(Weekday.iso_encoding() - 1);
    }
    // Auto would end up here too and be treated as Day, so callers must pass a size that has
    // already been settled.
    return Day;
}

// The reference for DayText, and the way generated records get their dates. The year is padded to
// four digits, so year 1 reads 0001; such a date takes ten characters and the closing zero, which
// the buffer holds.
std::string Text(std::int32_t Day) {
    const auto Date = YmdOf(Day);
    char Buffer[16];
    std::snprintf(Buffer, sizeof Buffer, "%04d-%02u-%02u", static_cast<int>(Date.year()),
                  static_cast<unsigned>(Date.month()), static_cast<unsigned>(Date.day()));
    return Buffer;
}

// Walks some 73,000 days one at a time. The span takes in 1900 and 2100, which are not leap years,
// and 2000, which is. ASSERT ends the walk at the first mismatch, so one calendar error does not
// print thousands of failures.
TEST(Calendar, DayTextAndBucketStartsAgreeWithChrono) {
    for (std::int32_t Day = DayOf(1899, 12, 1); Day <= DayOf(2101, 1, 31); Day += 1) {
        ASSERT_EQ(DayText(Day), Text(Day));
        ASSERT_EQ(WeekStart(Day), ReferenceStart(Day, TBucketSize::Week)) << Text(Day);
        ASSERT_EQ(MonthStart(Day), ReferenceStart(Day, TBucketSize::Month)) << Text(Day);
    }
    // The two ends of the calendar lie far outside the loop's span, so they are checked on their
    // own.
    EXPECT_EQ(DayText(DayOf(1, 1, 1)), "0001-01-01");
    EXPECT_EQ(DayText(LastCalendarDayNumber), "9999-12-31");
    // ISO week 53 of 2020 runs from Monday 2020-12-28 over the year's end.
    EXPECT_EQ(WeekStart(DayOf(2021, 1, 3)), DayOf(2020, 12, 28));
    // The next month is reached once from a leap day and once from December, where the year must
    // move on as well.
    EXPECT_EQ(NextMonthStart(DayOf(2024, 2, 29)), DayOf(2024, 3, 1));
    EXPECT_EQ(NextMonthStart(DayOf(2024, 12, 31)), DayOf(2025, 1, 1));
}

// What the reference expects of one period.
struct TExpected {
    // A last day before the first stands for an empty span. Reference sets this same pair, 0 and
    // -1, whenever a period turns out to cover nothing, and BuildTrend is held to exactly these
    // values.
    std::int32_t FirstDay = 0;
    std::int32_t LastDay = -1;
    // Holds just the groups with a record in the period or in the previous one; a group missing
    // here is expected to have zero counts.
    std::map<std::uint32_t, TGroupTrend> Groups;
    std::int64_t Total = 0;
};

// Works out a period's expected figures by plain scans over the records, with no buckets or
// tables. The first scan finds the earliest and latest day inside the range, the next the log's
// first day, and the last counts per group.
TExpected Reference(const TErrorList& Errors, const TTrendPeriod& Period) {
    TExpected E;
    // Min starts at the largest value and Max at the smallest, so when no record falls in the
    // range Max stays below Min. The end of the span relies on that.
    std::int32_t Min = std::numeric_limits<std::int32_t>::max();
    std::int32_t Max = std::numeric_limits<std::int32_t>::min();
    for (std::size_t I = 0; I < Errors.size(); ++I) {
        const std::int32_t Day = Errors.DayNumberAt(I);
        if (Day < Period.Range.FromDay || Day > Period.Range.ToDay)
            continue;
        Min = std::min(Min, Day);
        Max = std::max(Max, Day);
    }
    // A period drawn from the log's start is covered from the log's first record on.
    std::int32_t LogFirst = std::numeric_limits<std::int32_t>::max();
    // This scan leaves out the range test on purpose: the log's start is its earliest record
    // anywhere, even one outside the period.
    for (std::size_t I = 0; I < Errors.size(); ++I)
        LogFirst = std::min(LogFirst, Errors.DayNumberAt(I));
    const bool FromLog = Period.FromLogStart && !Errors.empty();
    // An open start takes the earliest record in range. A given start is kept, unless the period
    // is drawn from the log's start and begins earlier: 2010-01-01 with a log from 2019-12-15
    // gives 2019-12-15. Taking the maximum leaves a start inside the log where it is.
    E.FirstDay =
        Period.FirstDay ? (FromLog ? std::max(*Period.FirstDay, LogFirst) : *Period.FirstDay) : Min;
    // The range may reach past the given last day, as it does for past days, so a later record
    // stretches the span. With a last day of 2024-03-01 and a record on 2024-03-05, the span ends
    // on 2024-03-05.
    E.LastDay =
        Period.LastDay ? (Max >= Min ? std::max(*Period.LastDay, Max) : *Period.LastDay) : Max;
    // Reached, for example, when an open-ended period from 2030 holds no record: its last day is
    // then still the smallest integer. The pair is brought to the one form for an empty span.
    if (E.FirstDay > E.LastDay) {
        E.FirstDay = 0;
        E.LastDay = -1;
    }
    // The previous period is as long as the period asked for, not as the span after stretching or
    // cutting, so the length comes from the Period's own days. It stays 0 when a side is open,
    // which switches off the previous count below.
    std::int64_t Length = 0;
    if (Period.FirstDay && Period.LastDay)
        Length = std::int64_t{*Period.LastDay} - *Period.FirstDay + 1;
    for (std::size_t I = 0; I < Errors.size(); ++I) {
        const std::int32_t Day = Errors.DayNumberAt(I);
        const std::uint32_t G = Errors.GroupAt(I);
        if (Day >= Period.Range.FromDay && Day <= Period.Range.ToDay) {
            TGroupTrend& T = E.Groups[G];
            // The test is on Count, not on whether the group is already in the map: an earlier
            // record of the previous period may have created the entry with its days still unset.
            // Count must be raised after both days are taken.
            T.FirstDay = T.Count == 0 ? Day : std::min(T.FirstDay, Day);
            T.LastDay = T.Count == 0 ? Day : std::max(T.LastDay, Day);
            ++T.Count;
            ++E.Total;
        } else if (Length > 0 && Day < *Period.FirstDay && Day >= *Period.FirstDay - Length) {
            // Counts the Length days just before the first day. For 2024-02-26 to 2024-03-10, 14
            // days, that is 2024-02-12 to 2024-02-25; a record on 2024-02-11 is left out.
            ++E.Groups[G].Previous;
        }
    }
    return E;
}

// One period at one bucket size. Name is there for the failure trace, so that a failing check says
// which period it came from.
struct TCase {
    const char* Name;
    TTrendPeriod Period;
    TBucketSize Size;
};

// Pairs fifteen periods with the four bucket sizes, 60 cases in all. They aim at edges: leap day,
// year end, week 53, open sides, spans without records and spans that begin long before the log.
std::vector<TCase> Cases() {
    const std::int32_t Leap = DayOf(2020, 2, 29);
    const std::int32_t YearEnd = DayOf(2020, 12, 31);
    std::vector<TCase> List;
    for (const TBucketSize Size :
         {TBucketSize::Day, TBucketSize::Week, TBucketSize::Month, TBucketSize::Auto}) {
        List.push_back(
            {"past 90 days from 2021-01-02", PastDaysTrendPeriod(DayOf(2021, 1, 2), 90), Size});
        List.push_back({"past 1 day on the leap day", PastDaysTrendPeriod(Leap, 1), Size});
        List.push_back({"one day, the leap day", RangeTrendPeriod({Leap, Leap}), Size});
        List.push_back({"one day, year end", RangeTrendPeriod({YearEnd, YearEnd}), Size});
        List.push_back(
            {"over week 53", RangeTrendPeriod({DayOf(2020, 12, 23), DayOf(2021, 1, 6)}), Size});
        // These are 366 days, as 2020 is a leap year, so Auto must settle on weeks. By month, both
        // the first and the last bucket are January, a year apart, and must stay separate.
        List.push_back({"a year over two month ends",
                        RangeTrendPeriod({DayOf(2020, 1, 31), DayOf(2021, 1, 30)}), Size});
        List.push_back({"open start", RangeTrendPeriod({NoLowerBound, DayOf(2020, 3, 1)}), Size});
        List.push_back({"open end", RangeTrendPeriod({DayOf(2020, 11, 30), NoUpperBound}), Size});
        List.push_back({"empty edit as end",
                        RangeTrendPeriod({DayOf(2020, 6, 15), LastCalendarDayNumber}), Size});
        List.push_back({"all dates", RangeTrendPeriod(AllDatesRange()), Size});
        List.push_back({"starts years before the log",
                        RangeTrendPeriod({DayOf(2010, 1, 1), DayOf(2020, 3, 1)}), Size});
        // The same dates as the case before, but cut at the log's start. Uncut they are 3713 days
        // and Auto gives months; cut they are at most 78 days and Auto gives days.
        TTrendPeriod FromLog = RangeTrendPeriod({DayOf(2010, 1, 1), DayOf(2020, 3, 1)});
        FromLog.FromLogStart = true;
        List.push_back({"starts years before the log, drawn from its start", FromLog, Size});
        TTrendPeriod PastFromLog = PastDaysTrendPeriod(DayOf(2020, 3, 1), 36500);
        PastFromLog.FromLogStart = true;
        List.push_back({"past 36500 days, drawn from the log's start", PastFromLog, Size});
        // With both sides given, the 41 days still get their buckets, holding zeros. The
        // open-ended case after it has no last day to run to and must give no bucket.
        List.push_back({"no record, both sides",
                        RangeTrendPeriod({DayOf(2030, 1, 1), DayOf(2030, 2, 10)}), Size});
        List.push_back(
            {"no record, open end", RangeTrendPeriod({DayOf(2030, 1, 1), NoUpperBound}), Size});
    }
    return List;
}

// Random records from 2019-12-15 to 2021-01-20 (leap day, week 53, month and year ends), some
// days crowded, codes that differ only in letter case or in a leading zero.
TErrorList GeneratedLog(unsigned Seed, std::size_t Records, std::size_t ExtraCodes = 0) {
    // The seed is fixed, so a run with the same standard library draws the same log again and a
    // failure can be repeated.
    std::mt19937 Random(Seed);
    const std::int32_t First = DayOf(2019, 12, 15);
    const std::int32_t Last = DayOf(2021, 1, 20);
    std::uniform_int_distribution<std::int32_t> AnyDay(First, Last);
    const std::vector<std::int32_t> Crowded = {DayOf(2020, 2, 29), DayOf(2020, 12, 31),
                                               DayOf(2021, 1, 1),  DayOf(2020, 12, 28),
                                               DayOf(2020, 1, 31), DayOf(2020, 3, 1)};
    // "0x1f" and "0X1F" fall into one group, while "12" and "012" remain two. The twelve texts
    // therefore make at most eleven groups.
    const std::vector<std::string> Codes = {"1001", "205",  "77", "0x1f", "0X1F", "12",
                                            "012",  "3001", "5",  "2002", "-4",   "999"};
    // Weights match Codes by position and add up to 100, so "1001" is drawn about 30 times in 100.
    // A code added or removed needs the same change here, since the drawn number indexes Codes
    // directly.
    std::discrete_distribution<std::size_t> Code({30, 20, 15, 5, 3, 6, 4, 5, 5, 3, 2, 2});
    std::vector<TLine> Lines;
    for (std::size_t K = 0; K < Records; ++K) {
        // About a quarter of the records go to the six crowded days and the rest anywhere in the
        // span. The lines come in no order of days, so first and last days cannot be read off the
        // records' positions.
        const std::int32_t Day =
            Random() % 4 == 0 ? Crowded[Random() % Crowded.size()] : AnyDay(Random);
        Lines.push_back(TLine{Text(Day), Codes[Code(Random)]});
    }
    // Many more codes, and a record years earlier, make the table of days by codes too large to
    // hold, so that the records are counted one by one instead.
    for (std::size_t K = 0; K < ExtraCodes; ++K)
        Lines.push_back(TLine{Text(AnyDay(Random)), std::to_string(5000 + K)});
    // Code 5000 is already the first of the extra codes, so this record lengthens the log without
    // adding a group. With 3000 extra codes the table would be about 3011 groups by 2426 days,
    // over seven million cells.
    if (ExtraCodes > 0)
        Lines.push_back(TLine{"2014-06-01", "5000"});
    return LoadLines(Lines);
}

// Compares one BuildTrend result with the reference in full: span, bucket starts, every cell, and
// the figures per group. A failed ASSERT leaves only this function, so the calling loop goes on to
// the next case.
void CheckAgainstReference(const TErrorList& Errors, const TCase& Case,
                           const TTrendColumns& Columns) {
    SCOPED_TRACE(Case.Name);
    SCOPED_TRACE(BucketSizeName(Case.Size));
    const TTrend Trend = BuildTrend(Errors, Case.Period, Case.Size, Columns);
    const TExpected E = Reference(Errors, Case.Period);
    ASSERT_FALSE(Trend.TooManyBuckets);
    // Auto must have been replaced by a real size by now. ReferenceStart is given Trend.Size below
    // and would take Auto for Day.
    ASSERT_NE(Trend.Size, TBucketSize::Auto);
    EXPECT_EQ(Trend.FirstDay, E.FirstDay);
    EXPECT_EQ(Trend.LastDay, E.LastDay);
    EXPECT_EQ(Trend.Total, E.Total);
    if (Case.Size == TBucketSize::Auto) {
        const std::int64_t Days = std::int64_t{E.LastDay} - E.FirstDay + 1;
        // Up to 120 days go by day, up to 731 by week, longer spans by month. An empty span, 0 to
        // -1, has zero days and so reports Day.
        const TBucketSize Want = Days <= 120   ? TBucketSize::Day
                                 : Days <= 731 ? TBucketSize::Week
                                               : TBucketSize::Month;
        EXPECT_EQ(Trend.Size, Want);
    } else {
        EXPECT_EQ(Trend.Size, Case.Size);
    }

    // No gap: from the bucket of the first day to the bucket of the last, each the next.
    if (E.FirstDay > E.LastDay) {
        EXPECT_EQ(Trend.BucketCount(), 0u);
    } else {
        // Steps through the span day by day and notes a start whenever it changes, so a skipped or
        // repeated bucket shows up. The first start may lie before the span: by week, 2020-12-23
        // to 2021-01-06 gives 2020-12-21, 2020-12-28 and 2021-01-04.
        std::vector<std::int32_t> Want;
        for (std::int32_t Day = E.FirstDay; Day <= E.LastDay; ++Day) {
            const std::int32_t Start = ReferenceStart(Day, Trend.Size);
            if (Want.empty() || Want.back() != Start)
                Want.push_back(Start);
        }
        ASSERT_EQ(Trend.Starts, Want);
    }
    // Counts is one flat table, bucket after bucket, with a column for each own group and one last
    // column for the others. The column for others is there even when no group has its own.
    ASSERT_EQ(Trend.Counts.size(), Trend.BucketCount() * (Columns.Own.size() + 1));

    // Exact counts in every bucket and column.
    std::set<std::uint32_t> Own(Columns.Own.begin(), Columns.Own.end());
    std::int64_t TotalsSum = 0;
    // Scans the whole log again for each bucket. That is slow, but it leaves no running state in
    // which the reference could go wrong.
    for (std::size_t B = 0; B < Trend.BucketCount(); ++B) {
        std::map<std::uint32_t, std::int32_t> InBucket;
        std::int32_t BucketTotal = 0;
        for (std::size_t I = 0; I < Errors.size(); ++I) {
            const std::int32_t Day = Errors.DayNumberAt(I);
            // The range has to be tested apart from the bucket: a first week or month may begin
            // before the period, and records on those earlier days share its start but must not be
            // counted.
            if (Day < Case.Period.Range.FromDay || Day > Case.Period.Range.ToDay)
                continue;
            if (ReferenceStart(Day, Trend.Size) != Trend.Starts[B])
                continue;
            ++InBucket[Errors.GroupAt(I)];
            ++BucketTotal;
        }
        std::int32_t Other = 0;
        for (const auto& [G, N] : InBucket) {
            if (Own.count(G))
                continue;
            // Without a list of other groups, whatever has no column of its own counts as other.
            // With a list, only the groups named in it do, and the rest appear in no column.
            const bool Counted =
                !Columns.OtherGroups ||
                std::count(Columns.OtherGroups->begin(), Columns.OtherGroups->end(), G) > 0;
            Other += Counted ? N : 0;
        }
        for (std::size_t K = 0; K < Columns.Own.size(); ++K)
            EXPECT_EQ(Trend.CountAt(B, K), InBucket[Columns.Own[K]]) << Text(Trend.Starts[B]);
        EXPECT_EQ(Trend.CountAt(B, Columns.Own.size()), Other) << Text(Trend.Starts[B]);
        // Totals takes in the records of the bucket whether or not a column shows their group, so
        // with a list of other groups it can exceed the sum of the columns.
        EXPECT_EQ(Trend.Totals[B], BucketTotal) << Text(Trend.Starts[B]);
        TotalsSum += Trend.Totals[B];
    }
    EXPECT_EQ(TotalsSum, E.Total);

    // Per group: count, first and last day, the previous period.
    ASSERT_EQ(Trend.Groups.size(), Errors.GroupCount());
    for (std::uint32_t G = 0; G < Errors.GroupCount(); ++G) {
        const auto It = E.Groups.find(G);
        const TGroupTrend Want = It == E.Groups.end() ? TGroupTrend{} : It->second;
        EXPECT_EQ(Trend.Groups[G].Count, Want.Count) << G;
        EXPECT_EQ(Trend.Groups[G].Previous, Want.Previous) << G;
        // Days are compared only for groups seen in the period. One that has records just in the
        // previous period has no first or last day to expect.
        if (Want.Count > 0) {
            EXPECT_EQ(Trend.Groups[G].FirstDay, Want.FirstDay) << G;
            EXPECT_EQ(Trend.Groups[G].LastDay, Want.LastDay) << G;
        }
    }
    // Whether there is a previous period depends on the two given days alone, not on whether any
    // record lies in it.
    EXPECT_EQ(Trend.Previous.has_value(),
              Case.Period.FirstDay.has_value() && Case.Period.LastDay.has_value());
}

// Runs the cases with three column layouts: some groups with the rest as other, one group with a
// chosen list of others, and no group at all, where the column for others holds everything.
TEST(BuildTrend, MatchesTheSlowReference) {
    const TErrorList Errors = GeneratedLog(20201228, 3000);
    for (const TCase& Case : Cases()) {
        CheckAgainstReference(Errors, Case, TTrendColumns{{0, 1, 3}, std::nullopt});
        CheckAgainstReference(Errors, Case, TTrendColumns{{2}, std::vector<std::uint32_t>{4, 5}});
        CheckAgainstReference(Errors, Case, TTrendColumns{});
    }
}

TEST(BuildTrend, MatchesTheSlowReferenceWhenCountingRecordByRecord) {
    const TErrorList Errors = GeneratedLog(7, 2000, 3000);
    const std::int32_t End = DayOf(2021, 1, 20);
    // The periods are long enough to take in the lone record of 2014-06-01, or to have it in the
    // previous one: 2014-12-01 to 2021-01-20 is 2243 days, and the 2243 days before it hold that
    // record.
    const std::vector<TCase> Long = {
        {"all dates", RangeTrendPeriod(AllDatesRange()), TBucketSize::Auto},
        {"all dates by day", RangeTrendPeriod(AllDatesRange()), TBucketSize::Day},
        {"six years and the six before", RangeTrendPeriod({DayOf(2014, 12, 1), End}),
         TBucketSize::Week},
        {"past 2500 days", PastDaysTrendPeriod(End, 2500), TBucketSize::Month},
    };
    for (const TCase& Case : Long) {
        // Group 2500 lies among the many extra codes, so a column with a high group number is
        // checked as well as the first few.
        CheckAgainstReference(Errors, Case, TTrendColumns{{0, 1, 3, 2500}, std::nullopt});
        CheckAgainstReference(Errors, Case,
                              TTrendColumns{{2}, std::vector<std::uint32_t>{4, 5, 9}});
    }
}

// Ties the trend to the summary, which is built by other code from the same records: the two must
// give the same figures for the same period.
TEST(BuildTrend, BucketsAddUpToTheSummary) {
    // Every code its own column: each column sums to the code's Freq., all to the total.
    for (const unsigned Seed : {1u, 2u, 3u}) {
        const TErrorList Errors = GeneratedLog(Seed, 1500);
        for (const TCase& Case : Cases()) {
            SCOPED_TRACE(Case.Name);
            TSummaryList Summary;
            std::int64_t Total = 0;
            std::string FirstDate;
            std::string LastDate;
            BuildSummary(Errors, Case.Period.Range.FromDay, Case.Period.Range.ToDay, Summary, Total,
                         FirstDate, LastDate);
            // Takes the summary's rows in their own order, so that column K of the trend belongs
            // to Summary[K].
            std::vector<std::size_t> Rows(Summary.size());
            for (std::size_t K = 0; K < Rows.size(); ++K)
                Rows[K] = K;
            const std::vector<std::uint32_t> Groups = GroupsOfRows(Errors, Summary, Rows);
            const TTrend Trend = BuildTrend(Errors, Case.Period, Case.Size, {Groups, std::nullopt});
            EXPECT_EQ(Trend.Total, Total);
            for (std::size_t K = 0; K < Summary.size(); ++K) {
                std::int64_t Sum = 0;
                for (std::size_t B = 0; B < Trend.BucketCount(); ++B)
                    Sum += Trend.CountAt(B, K);
                EXPECT_EQ(Sum, Summary[K].Count) << Summary[K].CodeText;
                EXPECT_EQ(Trend.Groups[Groups[K]].Count, Summary[K].Count);
            }
            // The column after the last own one must stay empty, because each group with a record
            // in the period already has a column. A count here would mean that GroupsOfRows missed
            // a group.
            std::int64_t Other = 0;
            for (std::size_t B = 0; B < Trend.BucketCount(); ++B)
                Other += Trend.CountAt(B, Summary.size());
            EXPECT_EQ(Other, 0);
        }
    }
}

// A row carries the spelling of a record inside the period, while the group keeps the spelling of
// its first record in the whole log. The lookup must join the two through the code itself, not the
// text.
TEST(GroupsOfRows, FindsTheGroupWhateverTheCaseItsRowWasWrittenIn) {
    // The period starts after the first "0x1f", so its row reads "0X1F"; "12" and "012" differ.
    const TErrorList Errors = LoadLines({{"2024-01-01", "0x1f"},
                                         {"2024-02-01", "0X1F"},
                                         {"2024-02-01", "012"},
                                         {"2024-02-02", "12"},
                                         {"2024-02-03", "12"}});
    TSummaryList Summary;
    std::int64_t Total = 0;
    std::string FirstDate;
    std::string LastDate;
    BuildSummary(Errors, DayOf(2024, 2, 1), DayOf(2024, 2, 29), Summary, Total, FirstDate,
                 LastDate);
    ASSERT_EQ(Summary.size(), 3u);
    const std::vector<std::size_t> Rows = {0, 1, 2};
    const std::vector<std::uint32_t> Groups = GroupsOfRows(Errors, Summary, Rows);
    for (std::size_t K = 0; K < Rows.size(); ++K)
        EXPECT_EQ(Errors.Group(Groups[K]).Code, Summary[K].Code);
    // Ranked: 12 (2), then 012 and 0X1F (1 each) in the order the exchange sort leaves them.
    EXPECT_EQ(Summary[0].CodeText, "12");
    EXPECT_EQ(Groups[0], *Errors.FindGroup("12"));
    EXPECT_EQ(Summary[1].CodeText, "012");
    EXPECT_EQ(Groups[1], *Errors.FindGroup("012"));
    EXPECT_EQ(Summary[2].CodeText, "0X1F");
    // The row reads "0X1F", yet it is the group found under "0x1f", and that group still shows the
    // first spelling although its record is outside the period.
    EXPECT_EQ(Groups[2], *Errors.FindGroup("0x1f"));
    EXPECT_EQ(Errors.Group(Groups[2]).FirstCodeText, "0x1f");
}

// Worked by hand. Period 2024-02-26 (Monday) to 2024-03-10 (Sunday), 14 days; the previous
// period 2024-02-12 to 2024-02-25. Records: A (101) on 02-12 (previous), 02-26, 02-29, 03-04,
// 03-10; B (202) on 02-20, 02-21 (previous), 03-01; C (303) on 03-05; D (404) on 02-11 (before both
// periods).
TEST(BuildTrend, SmallCaseWorkedByHand) {
    const TErrorList Errors = LoadLines({{"2024-02-11", "404"},
                                         {"2024-02-12", "101"},
                                         {"2024-02-20", "202"},
                                         {"2024-02-21", "202"},
                                         {"2024-02-26", "101"},
                                         {"2024-02-29", "101"},
                                         {"2024-03-01", "202"},
                                         {"2024-03-04", "101"},
                                         {"2024-03-05", "303"},
                                         {"2024-03-10", "101"}});
    const std::uint32_t A = *Errors.FindGroup("101");
    const std::uint32_t B = *Errors.FindGroup("202");
    const std::uint32_t C = *Errors.FindGroup("303");
    const TTrendPeriod Period = RangeTrendPeriod({DayOf(2024, 2, 26), DayOf(2024, 3, 10)});

    const TTrend Weeks = BuildTrend(Errors, Period, TBucketSize::Week, {{A, B}, std::nullopt});
    ASSERT_EQ(Weeks.BucketCount(), 2u);
    EXPECT_EQ(DayText(Weeks.Starts[0]), "2024-02-26");
    EXPECT_EQ(DayText(Weeks.Starts[1]), "2024-03-04");
    // Read by week as A, B, other. The first week has A on 02-26 and 02-29 and B on 03-01: 2, 1,
    // 0. The second has A on 03-04 and 03-10 and C on 03-05: 2, 0, 1.
    EXPECT_EQ(Weeks.Counts, (std::vector<std::int64_t>{2, 1, 0, 2, 0, 1}));
    EXPECT_EQ(Weeks.Totals, (std::vector<std::int64_t>{3, 3}));
    EXPECT_EQ(Weeks.Total, 6);

    const TTrend Months = BuildTrend(Errors, Period, TBucketSize::Month, {{C}, std::nullopt});
    ASSERT_EQ(Months.BucketCount(), 2u);
    EXPECT_EQ(DayText(Months.Starts[0]), "2024-02-01");
    // Read by month as C, other. February has A twice: 0, 2. March has C once, and B once and A
    // twice as other: 1, 3.
    EXPECT_EQ(Months.Counts, (std::vector<std::int64_t>{0, 2, 1, 3}));
    // The first month bucket's own days are those the period holds.
    EXPECT_EQ(DayText(Months.BucketDays(0).FromDay), "2024-02-26");
    EXPECT_EQ(DayText(Months.BucketDays(0).ToDay), "2024-02-29");
    EXPECT_EQ(DayText(Months.BucketDays(1).ToDay), "2024-03-10");

    const TCodeContext OfA = CodeContextOf(Weeks, A);
    EXPECT_EQ(OfA.Share, "66.7"); // 4 of 6
    // First seen is the first day within the period, so A's record of 2024-02-12 does not move it.
    EXPECT_EQ(OfA.FirstSeen, "2024-02-26");
    EXPECT_EQ(OfA.LastSeen, "2024-03-10");
    EXPECT_EQ(OfA.Previous, "1");
    // Four records in the period against one before: 3 more, which is 300 percent of that one.
    EXPECT_EQ(OfA.Change, "+3");
    EXPECT_EQ(OfA.ChangePercent, "+300.0");
    EXPECT_EQ(ChangeText(OfA), "+3 (+300.0%)");
    const TCodeContext OfB = CodeContextOf(Weeks, B);
    EXPECT_EQ(OfB.Share, "16.7");
    EXPECT_EQ(OfB.Previous, "2");
    EXPECT_EQ(OfB.Change, "-1");
    EXPECT_EQ(ChangeText(OfB), "-1 (-50.0%)");
    // C has no column of its own in Weeks. Its context still works, as the figures per group do
    // not depend on the columns chosen.
    const TCodeContext OfC = CodeContextOf(Weeks, C);
    EXPECT_EQ(OfC.Previous, "0");
    // With none in the previous period there is nothing to divide by, so the text says new instead
    // of a percentage.
    EXPECT_EQ(ChangeText(OfC), "new");

    // An open side has no previous period to compare with.
    const TTrend Open = BuildTrend(Errors, RangeTrendPeriod({DayOf(2024, 2, 26), NoUpperBound}),
                                   TBucketSize::Auto, {{A}, std::nullopt});
    EXPECT_FALSE(Open.Previous);
    EXPECT_EQ(DayText(Open.LastDay), "2024-03-10");
    const TCodeContext OpenA = CodeContextOf(Open, A);
    // An empty text, not "0": zero would claim that an earlier period had been counted.
    EXPECT_EQ(OpenA.Previous, "");
    EXPECT_EQ(ChangeText(OpenA), "");
}

// Two days back from 2024-03-01 is 2024-02-28, as 2024 has a leap day, so the chosen period is
// three days long. The records of 03-03 and 03-05 stretch the buckets to seven days, but not the
// length of the previous period.
TEST(BuildTrend, PastDaysReachRecordsAfterToday) {
    const TErrorList Errors = LoadLines(
        {{"2024-02-28", "1"}, {"2024-03-01", "1"}, {"2024-03-03", "2"}, {"2024-03-05", "2"}});
    const TTrend Trend =
        BuildTrend(Errors, PastDaysTrendPeriod(DayOf(2024, 3, 1), 2), TBucketSize::Auto, {});
    EXPECT_EQ(DayText(Trend.FirstDay), "2024-02-28");
    EXPECT_EQ(DayText(Trend.LastDay), "2024-03-05");
    EXPECT_EQ(Trend.BucketCount(), 7u);
    EXPECT_EQ(Trend.Total, 4);
    // The previous period is as long as the chosen one: the three days before 2024-02-28.
    ASSERT_TRUE(Trend.Previous);
    EXPECT_EQ(DayText(Trend.Previous->FromDay), "2024-02-25");
    EXPECT_EQ(DayText(Trend.Previous->ToDay), "2024-02-27");
}

// By day the range would need about 3.65 million buckets, so the result is only marked and its
// table left empty. Auto takes months for the same range, and those 119,976 buckets are built.
TEST(BuildTrend, ARangeTooLongForDaysIsRefusedNotCounted) {
    const TErrorList Errors = LoadLines({{"2024-02-28", "1"}});
    const TTrendPeriod Period = RangeTrendPeriod({DayOf(1, 1, 1), DayOf(9998, 12, 31)});
    const TTrend Days = BuildTrend(Errors, Period, TBucketSize::Day, {});
    EXPECT_TRUE(Days.TooManyBuckets);
    EXPECT_TRUE(Days.Counts.empty());
    const TTrend Months = BuildTrend(Errors, Period, TBucketSize::Auto, {});
    EXPECT_FALSE(Months.TooManyBuckets);
    EXPECT_EQ(Months.Size, TBucketSize::Month);
    EXPECT_EQ(Months.BucketCount(), 9998u * 12u);
    EXPECT_FALSE(Months.StartsAtLogStart);
    // Drawn from the log's first record on: February 2024 to December 9998.
    TTrendPeriod FromLog = Period;
    FromLog.FromLogStart = true;
    const TTrend Drawn = BuildTrend(Errors, FromLog, TBucketSize::Auto, {});
    // Eleven months from February to December 2024, then 7974 full years up to 9998: 95,699
    // buckets.
    EXPECT_EQ(Drawn.BucketCount(), (9998u - 2024u) * 12u + 11u);
    EXPECT_TRUE(Drawn.StartsAtLogStart);
    EXPECT_EQ(Drawn.Total, 1);
    EXPECT_EQ(Months.Total, 1);
}

// Log from 2024-03-01. A period from 2024-03-11 to 2024-03-20 has the previous period
// 2024-03-01 to 2024-03-10, all of it in the log; one from 2024-03-06 its previous period
// 2024-02-25 to 2024-03-05, 5 of 10 days in the log; one from 2024-03-01 a previous period the
// log never saw, and one from 2024-02-01 starts at the log's first record.
TEST(BuildTrend, SaysHowMuchOfThePreviousPeriodTheLogCovers) {
    const TErrorList Errors = LoadLines({{"2024-03-01", "7"},
                                         {"2024-03-02", "7"},
                                         {"2024-03-08", "7"},
                                         {"2024-03-12", "7"},
                                         {"2024-03-20", "7"}});
    const std::uint32_t G = *Errors.FindGroup("7");
    struct TRow {
        std::int32_t From;
        std::int32_t To;
        std::int64_t Covered;
        const char* Text;
        const char* Previous;
        const char* Change;
        const char* FirstDay;
    };
    // In the first row three records before and two within give -1, or -33.3%. In the second, two
    // and two give 0, still compared although only 5 of the 10 days are covered. With no day
    // covered the figures stay empty, so the code is not taken for new.
    const TRow Rows[] = {
        {DayOf(2024, 3, 11), DayOf(2024, 3, 20), 10, "previous period 2024-03-01 to 2024-03-10",
         "3", "-1 (-33.3%)", "2024-03-11"},
        {DayOf(2024, 3, 6), DayOf(2024, 3, 15), 5,
         "previous period 2024-02-25 to 2024-03-05 (the log covers 5 of its 10 days)", "2",
         "0 (0.0%)", "2024-03-06"},
        {DayOf(2024, 3, 1), DayOf(2024, 3, 20), 0,
         "previous period 2024-02-10 to 2024-02-29 (before the log: not compared)", "", "",
         "2024-03-01"},
        {DayOf(2024, 2, 1), DayOf(2024, 3, 20), 0,
         "previous period 2023-12-14 to 2024-01-31 (before the log: not compared)", "", "",
         "2024-03-01"},
    };
    for (const TRow& Row : Rows) {
        SCOPED_TRACE(DayText(Row.From));
        TTrendPeriod Period = RangeTrendPeriod({Row.From, Row.To});
        Period.FromLogStart = true;
        const TTrend Trend = BuildTrend(Errors, Period, TBucketSize::Day, {{G}, {}});
        EXPECT_EQ(Trend.PreviousCoveredDays, Row.Covered);
        EXPECT_EQ(PreviousPeriodText(Trend), Row.Text);
        const TCodeContext Context = CodeContextOf(Trend, G);
        EXPECT_EQ(Context.Previous, Row.Previous);
        EXPECT_EQ(ChangeText(Context), Row.Change);
        EXPECT_EQ(DayText(Trend.FirstDay), Row.FirstDay);
        // A period that begins exactly on the log's first day is not cut, so the flag is set only
        // in the row from 2024-02-01.
        EXPECT_EQ(Trend.StartsAtLogStart, Row.From < DayOf(2024, 3, 1));
    }
}

// In these rows the steps are 1, 2 or 5 times a power of ten, and the top is the first multiple of
// the step that reaches the highest bar: 17 with step 5 gives 20. A highest count of 0 still gets
// a top of 1, so the axis never has zero height.
TEST(CountAxisFor, WholeStepsThatReachTheHighestBar) {
    struct TRow {
        std::int64_t Highest;
        std::int64_t Top;
        std::int64_t Step;
    };
    for (const TRow Row : {TRow{0, 1, 1}, TRow{1, 1, 1}, TRow{2, 2, 1}, TRow{8, 8, 1},
                           TRow{9, 10, 2}, TRow{17, 20, 5}, TRow{41, 50, 10}, TRow{361, 400, 50},
                           TRow{12741763, 14000000, 2000000}}) {
        const TCountAxis Axis = CountAxisFor(Row.Highest);
        EXPECT_EQ(Axis.Top, Row.Top) << Row.Highest;
        EXPECT_EQ(Axis.Step, Row.Step) << Row.Highest;
    }
}

TEST(OneDecimal, WritesOneDecimalWhateverTheValue) {
    EXPECT_EQ(OneDecimal(0.0), "0.0");
    EXPECT_EQ(OneDecimal(100.0), "100.0");
    EXPECT_EQ(OneDecimal(2.0 / 3.0 * 100.0), "66.7");
    // A small negative value rounds to zero and must lose its minus sign, so "-0.0" is never
    // shown.
    EXPECT_EQ(OneDecimal(-0.01), "0.0");
    EXPECT_EQ(OneDecimal(-12.345), "-12.3");
}

// Parts of a file, each with its own group numbers, joined into one tally in file order: the
// counts grow past what 32 bits hold (no file that large is needed to show it), and the figures
// printed from the trend are the exact sums.
TEST(TrendTally, JoinsPartsPastThirtyTwoBits) {
    const std::int32_t First = DayOf(2024, 3, 1);
    const std::int32_t Last = DayOf(2024, 3, 31);
    const TTrendPeriod Period = RangeTrendPeriod(TDateRange{First, Last});
    const std::int64_t Big = std::int64_t{3} << 31; // 6442450944: above 2^32
    struct TPartRow {
        std::uint32_t Group; // the whole tally's group
        std::int32_t Day;    // 0: a record of the previous period
        std::int64_t Count;
    };
    // Part 2 numbers the groups the other way round, and starts on the day part 1 ended with.
    const std::vector<std::vector<TPartRow>> Parts = {
        {{0, First, Big}, {1, 0, Big + 7}},
        {{0, First, Big + 1}, {0, First + 20, 5}, {1, First + 20, Big}},
        {{1, Last, 3}, {0, Last, Big}, {0, 0, 11}},
    };
    TTrendTally Whole;
    // Here and in the next test the whole tally has its groups before the first Join, since
    // GroupOf points at the whole's numbers.
    Whole.AddGroups(2);
    std::int64_t Expected[2] = {};
    std::int64_t ExpectedPrevious[2] = {};
    std::map<std::int32_t, std::int64_t> ExpectedDays[2];
    for (std::size_t K = 0; K < Parts.size(); ++K) {
        TTrendTally Part;
        Part.AddGroups(2);
        // Puts the log's first record ten days before the period, so that part of the 31 days of
        // the previous period is covered. A previous period lying wholly before the log would be
        // shown as empty text, not as a number.
        Part.LogFirst = First - 10;
        // Entry P is the whole tally's number for the part's group P, the direction in which Join
        // reads it. Filling a part needs the opposite direction.
        std::vector<std::uint32_t> GroupOf = {0, 1};
        if (K == 1)
            GroupOf = {1, 0};
        for (const TPartRow& Row : Parts[K]) {
            const std::uint32_t Own = GroupOf[Row.Group]; // GroupOf is its own inverse
            if (Row.Day == 0) {
                Part.Previous[Own] += Row.Count;
                ExpectedPrevious[Row.Group] += Row.Count;
            } else {
                Part.AddDay(Own, Row.Day, Row.Count);
                Expected[Row.Group] += Row.Count;
                ExpectedDays[Row.Group][Row.Day] += Row.Count;
            }
        }
        // Both tally tests settle a part after its last count and before it is joined; keep that
        // order when adding counts.
        Part.Settle();
        Whole.Join(Part, GroupOf);
    }

    const TTrend Trend = BuildTrend(Whole, Period, TBucketSize::Day, TTrendColumns{{0}, {}});
    ASSERT_EQ(Trend.BucketCount(), static_cast<std::size_t>(Last - First + 1));
    // Only the counts of the period make up the total; those put into Previous are left out.
    EXPECT_EQ(DecimalText(Trend.Total), std::to_string(Expected[0] + Expected[1]));
    for (std::size_t B = 0; B < Trend.BucketCount(); ++B) {
        const std::int32_t Day = Trend.Starts[B];
        const std::int64_t Own = ExpectedDays[0].count(Day) ? ExpectedDays[0].at(Day) : 0;
        const std::int64_t Other = ExpectedDays[1].count(Day) ? ExpectedDays[1].at(Day) : 0;
        EXPECT_EQ(DecimalText(Trend.CountAt(B, 0)), std::to_string(Own)) << DayText(Day);
        EXPECT_EQ(DecimalText(Trend.CountAt(B, 1)), std::to_string(Other)) << DayText(Day);
        EXPECT_EQ(DecimalText(Trend.Totals[B]), std::to_string(Own + Other)) << DayText(Day);
    }
    for (std::uint32_t G = 0; G < 2; ++G) {
        const TCodeContext Context = CodeContextOf(Trend, G);
        EXPECT_EQ(Context.Previous, std::to_string(ExpectedPrevious[G])) << G;
        // Group 0 has 3 * Big + 6 against 11, a change of +19327352827. Group 1 has Big + 3
        // against Big + 7, a change of -4 between two figures that are each beyond 32 bits.
        const std::int64_t Change = Expected[G] - ExpectedPrevious[G];
        // to_string writes a minus but no plus, so the sign of a rise is added by hand.
        std::string ChangeWanted = Change > 0 ? "+" : "";
        ChangeWanted += std::to_string(Change);
        EXPECT_EQ(Context.Change, ChangeWanted) << G;
        EXPECT_EQ(Context.FirstSeen, DayText(ExpectedDays[G].begin()->first)) << G;
        EXPECT_EQ(Context.LastSeen, DayText(ExpectedDays[G].rbegin()->first)) << G;
    }
    // With no list of other groups, the columns together hold every record of the period, so their
    // sum must equal the total.
    EXPECT_EQ(Trend.ColumnTotal, Trend.Total);
}

// However the records fall into parts, and in whatever order of days, the joined tally holds
// each group's days once, in order, with the counts of a plain reference.
TEST(TrendTally, JoinedPartsAgreeWithOneCount) {
    std::mt19937 Random(77);
    for (int Round = 0; Round < 30; ++Round) {
        const auto Groups = static_cast<std::uint32_t>(1 + Random() % 6);
        const std::size_t PartCount = 1 + Random() % 8;
        std::vector<std::map<std::int32_t, std::int64_t>> Reference(Groups);
        std::vector<std::int64_t> ReferencePrevious(Groups, 0);
        // Starts from the tally's own mark for no record. A round whose parts all come out empty
        // then still compares equal.
        std::int32_t ReferenceFirst = TTrendTally::NoRecordDay;
        TTrendTally Whole;
        Whole.AddGroups(Groups);
        // Days mostly rise from part to part, as in a log, but some go back.
        std::int32_t Base = 1000;
        for (std::size_t K = 0; K < PartCount; ++K) {
            // Each part numbers the groups as it meets them: a permutation of the whole's.
            std::vector<std::uint32_t> GroupOf(Groups);
            std::iota(GroupOf.begin(), GroupOf.end(), 0u);
            std::shuffle(GroupOf.begin(), GroupOf.end(), Random);
            TTrendTally Part;
            Part.AddGroups(Groups);
            // Zero is possible, so empty parts get joined too.
            const int Records = static_cast<int>(Random() % 200);
            for (int R = 0; R < Records; ++R) {
                const auto P = static_cast<std::uint32_t>(Random() % Groups);
                // Days run from Base to Base + 11, and about one in ten goes back 30 more: with
                // Base 1000 they lie from 970 to 1011. The joined tally thus has to place some
                // days before those it already holds.
                const std::int32_t Day =
                    Base + static_cast<std::int32_t>(Random() % 12) - (Random() % 10 == 0 ? 30 : 0);
                // The first day covers records of the previous period as well, so it is taken
                // before the record is sorted into either kind.
                Part.LogFirst = std::min(Part.LogFirst, Day);
                ReferenceFirst = std::min(ReferenceFirst, Day);
                if (Random() % 7 == 0) {
                    ++Part.Previous[P];
                    ++ReferencePrevious[GroupOf[P]];
                } else {
                    // P is the part's own number, while the reference is kept under the whole's
                    // number, GroupOf[P]. Swapping the two would go unnoticed only where the
                    // permutation leaves a group in place.
                    Part.AddDay(P, Day);
                    ++Reference[GroupOf[P]][Day];
                }
            }
            // Base rises by at most 9 while a part spans 12 days, so neighbouring parts can share
            // days, and the join must add their counts instead of listing a day twice.
            Base += static_cast<std::int32_t>(Random() % 10);
            Part.Settle();
            Whole.Join(Part, GroupOf);
        }
        EXPECT_EQ(Whole.LogFirst, ReferenceFirst);
        for (std::uint32_t G = 0; G < Groups; ++G) {
            std::vector<std::pair<std::int32_t, std::int64_t>> Got;
            for (const TDayCount& Day : Whole.Days[G])
                Got.emplace_back(Day.Day, Day.Count);
            // A std::map keeps its keys once and in rising order, so comparing the sequences also
            // checks that the joined days are sorted and free of repeats.
            const std::vector<std::pair<std::int32_t, std::int64_t>> Want(Reference[G].begin(),
                                                                          Reference[G].end());
            EXPECT_EQ(Got, Want) << "round " << Round << ", group " << G;
            EXPECT_EQ(Whole.Previous[G], ReferencePrevious[G]) << "round " << Round;
        }
    }
}

} // namespace
} // namespace vok
