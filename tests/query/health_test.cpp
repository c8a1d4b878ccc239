// SPDX-License-Identifier: GPL-3.0-or-later
// The health figures against a plain reference computed here from the records' times: sorted
// lists and brute-force windows, nothing shared with the tally. The fixture plants floods across
// day and window edges, chattering bursts of K-1, K and K+1 records and bursts that touch, and
// rates exactly at the benchmarks, over a background of random records; it is large enough that
// the streamed reading cuts it into several parts.

#include "log/loader.h"
#include "log/summary.h"
#include "query/calendar.h"
#include "query/health.h"
#include "query/health_figures.h"
#include "query/streamed_health.h"
#include "test_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <unistd.h>

namespace vok {
namespace {

// Checks the health tally by working out its figures a second time with plain loops and comparing
// the two, once from a loaded list and once from a file read as a stream. Fixture makes the
// records, LinesOf turns them into log lines for both routes, Reference works on the records
// directly, and ExpectMatches compares the results. Times are whole seconds on one scale, day
// number times 86400 plus second of the day, so windows, gaps and bursts are integer arithmetic.
// The later tests fix single rules with values worked out by hand.
constexpr std::int32_t Day0 = 2460371; // 2024-03-01

struct TTimedRec {
    std::string Code;
    std::int32_t Day = Day0;
    std::int32_t Second = 0; // -1: untimed
};

// Value must lie between 0 and 99: 7 gives 07, while 100 would start with a character that is no
// digit.
std::string TwoDigits(std::int32_t Value) {
    return {static_cast<char>('0' + Value / 10), static_cast<char>('0' + Value % 10)};
}

// Second 3661 becomes 01:01:01.123. The fraction must not affect any figure, as the reference
// counts whole seconds. A negative second becomes an hour that does not exist, which leaves a
// record with a date but no time of day.
std::vector<test::TLine> LinesOf(const std::vector<TTimedRec>& Records) {
    std::vector<test::TLine> Lines;
    for (const TTimedRec& R : Records) {
        test::TLine Line;
        Line.Date = DayText(R.Day);
        Line.Code = R.Code;
        Line.Time = R.Second < 0
                        ? "25:00:00" // no time of day
                        : TwoDigits(R.Second / 3600) + ":" + TwoDigits(R.Second / 60 % 60) + ":" +
                              TwoDigits(R.Second % 60) + ".123";
        Lines.push_back(Line);
    }
    return Lines;
}

// The day is widened before the multiplication because 2460371 * 86400 is about 2.1e11, far beyond
// 32 bits. Use it for timed records only: a Second of -1 would give the last second of the day
// before.
std::int64_t TimeOf(const TTimedRec& R) {
    return std::int64_t{R.Day} * 86400 + R.Second;
}

// Minutes and seconds may run past 59 and carry over, which the loops in Fixture rely on: At(12,
// 23, 50, 440) is 23:57:20.
std::int64_t At(std::int32_t DayOffset, std::int32_t H, std::int32_t M, std::int32_t S) {
    return (std::int64_t{Day0} + DayOffset) * 86400 + H * 3600 + M * 60 + S;
}

// Splits a time from At back into its day number and second of the day.
void Put(std::vector<TTimedRec>& Records, const std::string& Code, std::int64_t Time) {
    Records.push_back(
        {Code, static_cast<std::int32_t>(Time / 86400), static_cast<std::int32_t>(Time % 86400)});
}

// Background: random records over days 0..9, a few codes often and many rarely; then the planted
// features, each of its own codes, and a few records out of order and without a time.
std::vector<TTimedRec> Fixture() {
    // The fixed seed gives the same numbers on each run. About 69 background records fall in each
    // ten minutes of the ten days, so the background is itself in flood under the default options,
    // and the planted features need later days to stand apart.
    std::mt19937 Random(7);
    std::vector<std::int64_t> Times;
    for (int K = 0; K < 100000; ++K)
        Times.push_back(At(0, 0, 0, 0) + static_cast<std::int64_t>(Random() % (10 * 86400)));
    // Time order here leaves the out-of-order count to the two records planted at the end.
    std::sort(Times.begin(), Times.end());
    std::vector<TTimedRec> Records;
    for (const std::int64_t T : Times) {
        const auto Pick = static_cast<std::uint32_t>(Random() % 100);
        // The two spellings of 0x1f have to be tallied as one code, together about 30 percent of
        // the background. Picks 70 to 99 give thirty rarer codes.
        const std::string Code = Pick < 40   ? "100"
                                 : Pick < 60 ? "0x1f"
                                 : Pick < 70 ? "0X1F"
                                             : std::to_string(Pick);
        Put(Records, Code, T);
    }
    // Floods on an otherwise quiet day 12: 12 records in the last window of the day and 15 in the
    // first of the next (one flood across midnight); 5 + 6 around 09:00 (no flood: two windows);
    // exactly 10 in one window (none) and 11 (one).
    for (int K = 0; K < 12; ++K)
        Put(Records, "9001", At(12, 23, 50, 40 * K));
    // Every third record is 9002, so the flood across midnight holds 22 records of 9001 and 5 of
    // 9002.
    for (int K = 0; K < 15; ++K)
        Put(Records, K % 3 == 0 ? "9002" : "9001", At(13, 0, 0, 35 * K));
    // Steps of 55 seconds put K 0 to 5 before 09:00 and K 6 to 10 after it. The 11 records span
    // less than ten minutes, but windows are fixed to the clock, so neither gets past 10.
    for (int K = 0; K < 11; ++K)
        Put(Records, "9003", At(13, 8, 55, 55 * K));
    for (int K = 0; K < 10; ++K)
        Put(Records, "9004", At(13, 12, 0, 59 * K));
    for (int K = 0; K < 11; ++K)
        Put(Records, K < 4 ? "9005" : "9006", At(13, 14, 0, 54 * K));
    // Chattering on day 15, code by code: K-1 within S; K within S; K+1 within S; K spread over
    // exactly S (not within); two bursts that touch (the second starts S after the first).
    Put(Records, "8001", At(15, 1, 0, 0));
    Put(Records, "8001", At(15, 1, 0, 59));
    // The extra second moves the last record from 58 to 59, the widest spread that is still within
    // 60 seconds.
    for (int K = 0; K < 3; ++K)
        Put(Records, "8002", At(15, 2, 0, 29 * K + (K == 2 ? 1 : 0)));
    for (int K = 0; K < 4; ++K)
        Put(Records, "8003", At(15, 3, 0, 19 * K));
    for (int K = 0; K < 3; ++K)
        Put(Records, "8004", At(15, 4, 0, 30 * K));
    for (int K = 0; K < 3; ++K)
        Put(Records, "8005", At(15, 5, 0, K));
    for (int K = 0; K < 3; ++K)
        Put(Records, "8005", At(15, 5, 1, K));
    // Rates at the benchmarks on day 17: an hour of 6 records and one of 7, 10 minutes of 1, 2
    // and 3.
    for (int K = 0; K < 6; ++K)
        Put(Records, "7001", At(17, 1, 10 * K, 0));
    for (int K = 0; K < 7; ++K)
        Put(Records, "7002", At(17, 2, 8 * K, 0));
    for (int K = 0; K < 3; ++K)
        Put(Records, "7003", At(17, 3, 10 * K, 0));
    for (int K = 0; K < 3; ++K)
        Put(Records, "7003", At(17, 4, 0, 100 * K));
    // Out of order: code 100 once more back on day 1, chattering code C3 once back in its burst.
    Put(Records, "100", At(1, 0, 0, 0));
    // It belongs between the burst's records at 0 and 19 seconds but arrives after day 17, so it
    // is both out of order and late, and the burst must stay at 4 records.
    Put(Records, "8003", At(15, 3, 0, 10));
    Records.push_back({"6001", Day0 + 18, -1});
    Records.push_back({"100", Day0 + 18, -1});
    return Records;
}

// What the figures must be, from the records alone.
struct TReference {
    std::int64_t Total = 0, Untimed = 0, OutOfOrder = 0, Late = 0;
    std::int64_t HighestDay = 0, HighestHour = 0, HighestTen = 0;
    std::int64_t HoursAbove6 = 0, HoursAbove12 = 0, TenAbove1 = 0, TenAbove2 = 0;
    std::int64_t FloodWindows = 0;
    struct TFlood {
        std::int64_t Start, End, Records;
        std::vector<std::pair<std::string, std::int64_t>> Top;
    };
    std::vector<TFlood> Floods;
    // Gap figures stay 0 for a code with fewer than two timed records in order, and burst figures
    // for a code without bursts.
    struct TCode {
        std::int64_t Count = 0, Gaps = 0, Shortest = 0, Median = 0;
        std::int64_t Bursts = 0, Largest = 0, LastBurst = 0;
        std::vector<THealthBurst> BurstList;
    };
    std::map<std::string, TCode> Codes; // by the upper-cased code text
};

// Folds ASCII letters only: 0x1f and 0X1F both become 0X1F and share one map entry.
std::string Key(std::string Code) {
    for (char& C : Code)
        C = static_cast<char>(C >= 'a' && C <= 'z' ? C - 32 : C);
    return Code;
}

// Works in passes: it marks the late records, counts by day, hour, ten minutes, window and code,
// then derives floods from the windows, and gaps and bursts from each code's times. A record can
// count in one figure and be left out of another, so the place of each early exit matters.
TReference Reference(const std::vector<TTimedRec>& Records, const THealthOptions& Options) {
    TReference Ref;
    std::map<std::int64_t, std::int64_t> Days, Hours, Tens, Windows;
    std::map<std::string, std::vector<std::int64_t>> InOrder;
    std::map<std::string, std::int64_t> Latest;
    const std::int64_t WindowSeconds = Options.FloodMinutes * 60;
    // Late: a day's windows (at least one) before the latest window of the records before it.
    const std::int64_t DayOfWindows = std::max<std::int64_t>(1, 86400 / WindowSeconds);
    std::vector<bool> IsLate(Records.size(), false);
    // Half the minimum leaves room to subtract DayOfWindows without overflow and lies below any
    // window of a real date, so the first timed record is not late.
    std::int64_t NewestWindow = std::numeric_limits<std::int64_t>::min() / 2;
    for (std::size_t I = 0; I < Records.size(); ++I) {
        if (Records[I].Second < 0)
            continue;
        const std::int64_t W = TimeOf(Records[I]) / WindowSeconds;
        // Judged before the newest window is raised, so only earlier records count. Ten-minute
        // windows make 144 to the day: a record 144 windows back is not late, one 145 back is.
        IsLate[I] = W < NewestWindow - DayOfWindows;
        Ref.Late += IsLate[I];
        NewestWindow = std::max(NewestWindow, W);
    }
    for (const TTimedRec& R : Records) {
        ++Ref.Total;
        ++Days[R.Day];
        const std::string K = Key(R.Code);
        ++Ref.Codes[K].Count;
        // Total, day and code counts need no time of day, so an untimed record has already gone
        // into them.
        if (R.Second < 0) {
            ++Ref.Untimed;
            continue;
        }
        const std::int64_t T = TimeOf(R);
        ++Hours[T / 3600];
        ++Tens[T / 600];
        ++Windows[T / WindowSeconds];
        // A step back in time has been counted in the hours and windows above but is kept out of
        // gaps and bursts, and Latest stays where it was. An equal time is in order and gives a
        // gap of 0.
        if (Latest.count(K) && T < Latest[K]) {
            ++Ref.OutOfOrder;
            continue;
        }
        Latest[K] = T;
        InOrder[K].push_back(T);
    }
    for (const auto& [D, N] : Days)
        Ref.HighestDay = std::max(Ref.HighestDay, N);
    for (const auto& [H, N] : Hours) {
        Ref.HighestHour = std::max(Ref.HighestHour, N);
        Ref.HoursAbove6 += N > 6;
        Ref.HoursAbove12 += N > 12;
    }
    for (const auto& [H, N] : Tens) {
        Ref.HighestTen = std::max(Ref.HighestTen, N);
        Ref.TenAbove1 += N > 1;
        Ref.TenAbove2 += N > 2;
    }
    // Floods: runs of consecutive windows over the count.
    std::vector<std::int64_t> Flooded;
    // The map runs in ascending order, so Flooded comes out sorted, as the search for neighbours
    // differing by 1 requires. A window without records is not in the map and ends a run just as a
    // window at or below the count does.
    for (const auto& [W, N] : Windows)
        if (N > Options.FloodRecords)
            Flooded.push_back(W);
    Ref.FloodWindows = static_cast<std::int64_t>(Flooded.size());
    for (std::size_t I = 0; I < Flooded.size();) {
        std::size_t J = I + 1;
        while (J < Flooded.size() && Flooded[J] == Flooded[J - 1] + 1)
            ++J;
        // End is the first second after the last window, hence the + 1: windows starting at 23:50
        // and 00:00 give a flood from 23:50:00 to 00:10:00.
        TReference::TFlood F{
            Flooded[I] * WindowSeconds, (Flooded[J - 1] + 1) * WindowSeconds, 0, {}};
        std::map<std::string, std::int64_t> PerCode;
        std::vector<std::string> FirstSeen; // codes in the order of the period's first record
        for (std::size_t N = 0; N < Records.size(); ++N) {
            const TTimedRec& R = Records[N];
            // Done before the time test, so the order covers the whole list: codes with equal
            // counts rank by their first record anywhere, not by their first one inside the flood.
            if (std::find(FirstSeen.begin(), FirstSeen.end(), Key(R.Code)) == FirstSeen.end())
                FirstSeen.push_back(Key(R.Code));
            if (R.Second >= 0 && TimeOf(R) >= F.Start && TimeOf(R) < F.End) {
                ++F.Records;
                // A late record counts in the flood's total but not for its code, so the counts by
                // code can add up to less than Records.
                if (!IsLate[N])
                    ++PerCode[Key(R.Code)];
            }
        }
        std::vector<std::string> Order;
        for (const std::string& C : FirstSeen)
            if (PerCode.count(C))
                Order.push_back(C);
        // The sort must be stable, or codes with equal counts would lose their first-seen order.
        std::stable_sort(Order.begin(), Order.end(),
                         [&](const auto& A, const auto& B) { return PerCode[A] > PerCode[B]; });
        for (std::size_t K = 0; K < Order.size() && K < 3; ++K)
            F.Top.emplace_back(Order[K], PerCode[Order[K]]);
        Ref.Floods.push_back(F);
        I = J;
    }
    // Per code: gaps, and bursts by trying every record as a burst's first.
    for (auto& [K, Times] : InOrder) {
        TReference::TCode& C = Ref.Codes[K];
        std::vector<std::int64_t> Gaps;
        for (std::size_t I = 1; I < Times.size(); ++I)
            Gaps.push_back(Times[I] - Times[I - 1]);
        std::sort(Gaps.begin(), Gaps.end());
        C.Gaps = static_cast<std::int64_t>(Gaps.size());
        if (!Gaps.empty()) {
            C.Shortest = Gaps.front();
            // Takes the lower of two middle gaps: for 10, 20, 30 and 40 the index is 3 / 2 = 1,
            // which gives 20.
            C.Median = Gaps[(Gaps.size() - 1) / 2];
        }
        for (std::size_t I = 0; I < Times.size();) {
            std::size_t J = I;
            while (J < Times.size() && Times[J] - Times[I] < Options.ChatterSeconds)
                ++J;
            if (J - I >= static_cast<std::size_t>(Options.ChatterRecords)) {
                const auto N = static_cast<std::int64_t>(J - I);
                C.BurstList.push_back({Times[I], Times[J - 1], N});
                ++C.Bursts;
                C.Largest = std::max(C.Largest, N);
                C.LastBurst = Times[I];
                I = J;
            } else {
                ++I;
            }
        }
    }
    return Ref;
}

THealth Loaded(const std::vector<TTimedRec>& Records, const THealthOptions& Options) {
    const TErrorList Errors = test::LoadLines(LinesOf(Records));
    return BuildHealth(Errors, RangeTrendPeriod(AllDatesRange()), Options);
}

// Sizes are asserted before the loops that index by them. A failed ASSERT leaves only this
// function, so the calling test carries on with its next step.
void ExpectMatches(const THealth& H, const TReference& Ref) {
    EXPECT_EQ(H.Total, Ref.Total);
    EXPECT_EQ(H.Untimed, Ref.Untimed);
    EXPECT_EQ(H.OutOfOrder, Ref.OutOfOrder);
    EXPECT_EQ(H.Late, Ref.Late);
    EXPECT_EQ(H.HighestDay, Ref.HighestDay);
    EXPECT_EQ(H.HighestHour, Ref.HighestHour);
    EXPECT_EQ(H.HighestTenMinutes, Ref.HighestTen);
    EXPECT_EQ(H.HoursAboveAcceptable, Ref.HoursAbove6);
    EXPECT_EQ(H.HoursAboveManageable, Ref.HoursAbove12);
    EXPECT_EQ(H.TenMinutesAboveAcceptable, Ref.TenAbove1);
    EXPECT_EQ(H.TenMinutesAboveManageable, Ref.TenAbove2);
    EXPECT_EQ(H.FloodWindows, Ref.FloodWindows);
    ASSERT_EQ(H.Floods.size(), Ref.Floods.size());
    for (std::size_t K = 0; K < Ref.Floods.size(); ++K) {
        const THealthFlood& F = H.Floods[K];
        EXPECT_EQ(F.Start, Ref.Floods[K].Start) << K;
        EXPECT_EQ(F.End, Ref.Floods[K].End) << K;
        EXPECT_EQ(F.Records, Ref.Floods[K].Records) << K;
        std::vector<std::pair<std::string, std::int64_t>> Top;
        for (const auto& [Code, N] : F.TopCodes)
            Top.emplace_back(Key(Code), N);
        EXPECT_EQ(Top, Ref.Floods[K].Top) << K;
    }
    ASSERT_EQ(H.Codes.size(), Ref.Codes.size());
    std::int64_t Chattering = 0;
    double Cumulative = 0;
    for (const THealthCode& C : H.Codes) {
        SCOPED_TRACE(C.CodeText);
        const TReference::TCode& R = Ref.Codes.at(Key(C.CodeText));
        // The sum follows the order of H.Codes, so it checks the running percentage in ranking
        // order. The small tolerance below allows for rounding when the sum is formed another way.
        Cumulative += 100.0 * static_cast<double>(R.Count) / static_cast<double>(Ref.Total);
        EXPECT_EQ(C.Count, R.Count);
        EXPECT_DOUBLE_EQ(C.SharePercent,
                         100.0 * static_cast<double>(R.Count) / static_cast<double>(Ref.Total));
        EXPECT_NEAR(C.CumulativePercent, Cumulative, 1e-9);
        EXPECT_EQ(C.Gaps, R.Gaps);
        EXPECT_EQ(C.ShortestGap, R.Shortest);
        // An inexact median may be off by a thirty-second of the true one: 100 for a median of
        // 3200. The check after this one expects an exact median for a code with few enough gaps
        // or with a median below 32.
        if (C.MedianExact)
            EXPECT_EQ(C.MedianGap, R.Median);
        else // the histogram's stated precision
            EXPECT_LE(std::abs(static_cast<double>(C.MedianGap - R.Median)),
                      static_cast<double>(R.Median) / 32.0);
        EXPECT_EQ(C.MedianExact,
                  R.Gaps <= static_cast<std::int64_t>(MaxExactGaps) || R.Median < 32);
        EXPECT_EQ(C.Bursts, R.Bursts);
        EXPECT_EQ(C.LargestBurst, R.Largest);
        EXPECT_EQ(C.LastBurst, R.LastBurst);
        Chattering += R.Bursts > 0;
        if (H.Options.KeepBursts) {
            ASSERT_EQ(C.KeptBursts.size(), R.BurstList.size());
            for (std::size_t K = 0; K < R.BurstList.size(); ++K) {
                EXPECT_EQ(C.KeptBursts[K].Start, R.BurstList[K].Start);
                EXPECT_EQ(C.KeptBursts[K].Last, R.BurstList[K].Last);
                EXPECT_EQ(C.KeptBursts[K].Records, R.BurstList[K].Records);
            }
        }
    }
    EXPECT_EQ(H.ChatteringCodes, Chattering);
}

class TTempFile {
public:
    // The name depends on the process id alone, so test processes running side by side do not
    // collide, but within one process only one such file may exist at a time.
    explicit TTempFile(const std::string& Text)
        : Path_((std::filesystem::temp_directory_path() /
                 ("vok_health_" + std::to_string(::getpid()) + ".txt"))
                    .string()) {
        // The stream is a temporary, so the text is flushed and the file closed at the end of this
        // statement, before a test reads it. Binary mode keeps the line ends as they were built.
        std::ofstream(Path_, std::ios::binary) << Text;
    }
    ~TTempFile() { std::remove(Path_.c_str()); }
    const std::string& Path() const { return Path_; }

private:
    std::string Path_;
};

struct TOptionsCase {
    const char* Name;
    THealthOptions Options;
};

class HealthAgainstReference : public testing::TestWithParam<TOptionsCase> {};

TEST_P(HealthAgainstReference, LoadedAndStreamedEqualThePlainReference) {
    const std::vector<TTimedRec> Records = Fixture();
    const THealthOptions Options = GetParam().Options;
    const TReference Ref = Reference(Records, Options);
    const THealth FromList = Loaded(Records, Options);
    {
        SCOPED_TRACE("loaded");
        ExpectMatches(FromList, Ref);
    }
    const TTempFile File(test::ErrorsText(LinesOf(Records)));
    // Guards the fixture's size at more than 4 MiB: with a smaller file the streamed run could
    // pass without joining figures across parts.
    ASSERT_GT(std::filesystem::file_size(File.Path()), 2u * (2u << 20)); // several parts
    THealth Streamed;
    std::string Message;
    ASSERT_TRUE(HealthOfErrorsFile(File.Path(), RangeTrendPeriod(AllDatesRange()), Options,
                                   Streamed, Message))
        << Message;
    SCOPED_TRACE("streamed");
    ExpectMatches(Streamed, Ref);
    // The same code texts in the same order (the ranking's), as the summary has them.
    ASSERT_EQ(Streamed.Codes.size(), FromList.Codes.size());
    // ExpectMatches folds the case of codes, so this is where the spelling shown and the order of
    // the codes are compared.
    for (std::size_t K = 0; K < FromList.Codes.size(); ++K)
        EXPECT_EQ(Streamed.Codes[K].CodeText, FromList.Codes[K].CodeText);
}

THealthOptions With(std::int32_t FloodRecords, std::int32_t FloodMinutes,
                    std::int32_t ChatterRecords, std::int32_t ChatterSeconds) {
    return THealthOptions{FloodRecords, FloodMinutes, ChatterRecords, ChatterSeconds, true};
}

// Other options change what the planted records amount to. With more than 5 in 30 minutes, the 6
// records of 9003 before 09:00 become a flood; by the hour, the flood across midnight splits into
// 12 and 15, neither above 20; with 4 records in 2 minutes, the two bursts of 8005 become one of
// 6.
INSTANTIATE_TEST_SUITE_P(
    Options, HealthAgainstReference,
    testing::Values(TOptionsCase{"Defaults", With(10, 10, 3, 60)},
                    TOptionsCase{"FloodsOfFiveIn30Minutes", With(5, 30, 3, 60)},
                    TOptionsCase{"FloodsByTheHour", With(20, 60, 3, 60)},
                    TOptionsCase{"PairsIn10Seconds", With(10, 10, 2, 10)},
                    TOptionsCase{"FourIn2Minutes", With(10, 10, 4, 120)}),
    [](const testing::TestParamInfo<TOptionsCase>& Info) { return std::string(Info.param.Name); });

// Records whose bursts, floods and gaps run on through any edge a cut into parts can make: a code
// every 20 seconds (a burst of three each minute, end to end), one at 59 and 61 seconds, one in
// bursts of three and four apart by more than a minute, a flood that never ends, now and then a
// record dated back by minutes (out of order for its code) or by days (late for its flood), an
// untimed one, and a stretch written backwards.
std::vector<TTimedRec> Straddling(int Rounds) {
    std::vector<TTimedRec> Records;
    std::mt19937 Random(11);
    for (int K = 0; K < Rounds; ++K) {
        const std::int64_t T = At(2, 0, 0, 0) + 20 * std::int64_t{K};
        Put(Records, "500", T);
        if (K % 3 == 0)
            Put(Records, "501", T + (K % 2 == 0 ? 0 : 1));
        if (K % 5 == 0)
            Put(Records, K % 10 == 0 ? "502" : "503", T + 5);
        if (K % 5 == 1)
            for (int N = 0; N < 3 + K % 2; ++N)
                Put(Records, "508", T + 10 * N);
        if (K % 37 == 0)
            Put(Records, "500", T - 90);
        if (K % 53 == 0)
            Put(Records, "504", T - 2 * 86400 - static_cast<std::int64_t>(Random() % 600));
        if (K % 61 == 0)
            Records.push_back({"505", static_cast<std::int32_t>(T / 86400), -1});
    }
    // Backwards: each record of it but the first out of order for its code.
    const std::int64_t End = At(2, 0, 0, 0) + 20 * std::int64_t{Rounds};
    for (int K = 0; K < 40; ++K)
        Put(Records, K % 2 == 0 ? "506" : "507", End + 600 - 7 * K);
    for (int K = 0; K < 40; ++K)
        Put(Records, "506", End + 700 + 15 * K);
    return Records;
}

TEST(HealthParts, FiguresStraddlingPartEdgesEqualThePlainReference) {
    const std::vector<TTimedRec> Records = Straddling(12000); // 2.8 days
    const TErrorList Errors = test::LoadLines(LinesOf(Records));
    for (const THealthOptions& Options :
         {With(10, 10, 3, 60), With(30, 5, 4, 120), With(10, 10, 2, 20), With(5, 60, 3, 61)}) {
        const TReference Ref = Reference(Records, Options);
        ASSERT_GT(Ref.OutOfOrder, 0);
        ASSERT_GT(Ref.Late, 0);
        ASSERT_FALSE(Ref.Floods.empty());
        for (const std::size_t PartRecords : {1, 2, 3, 5, 8, 13, 64, 1000, 7000, 1 << 20}) {
            SCOPED_TRACE("parts of " + std::to_string(PartRecords) + ", flood " +
                         std::to_string(Options.FloodRecords) + "/" +
                         std::to_string(Options.FloodMinutes) + ", chatter " +
                         std::to_string(Options.ChatterRecords) + "/" +
                         std::to_string(Options.ChatterSeconds));
            ExpectMatches(
                BuildHealth(Errors, RangeTrendPeriod(AllDatesRange()), Options, PartRecords), Ref);
        }
    }
}

// A part that goes back days before the parts ahead of it and then past them: the windows it
// shares with them are one flood of both parts' records, though the part alone has too few.
TEST(HealthParts, PartBeginningBeforeThePartsAheadEqualsThePlainReference) {
    std::vector<TTimedRec> Records;
    for (int K = 0; K < 194; ++K)
        Put(Records, "701", At(9, 0, 0, 0) + 400 * K);
    for (int K = 0; K < 6; ++K)
        Put(Records, "702", At(10, 12, 0, K));
    for (int K = 0; K < 192; ++K) {
        const std::int64_t T = At(8, 0, 0, 0) + 1800 * K;
        Put(Records, "703", T);
        if (T == At(10, 12, 0, 0))
            for (int N = 0; N < 6; ++N)
                Put(Records, N < 4 ? "704" : "702", T + 30 + N);
    }
    const TErrorList Errors = test::LoadLines(LinesOf(Records));
    const THealthOptions Options = With(10, 10, 3, 60);
    const TReference Ref = Reference(Records, Options);
    ASSERT_EQ(Ref.Floods.size(), 1u);
    for (const std::size_t PartRecords : {1, 200, 1 << 20}) {
        SCOPED_TRACE("parts of " + std::to_string(PartRecords));
        ExpectMatches(BuildHealth(Errors, RangeTrendPeriod(AllDatesRange()), Options, PartRecords),
                      Ref);
    }
}

TEST(HealthParts, PlantedFeaturesInSmallPartsEqualThePlainReference) {
    const std::vector<TTimedRec> Records = Fixture();
    const TErrorList Errors = test::LoadLines(LinesOf(Records));
    const THealthOptions Options = With(10, 10, 3, 60);
    const TReference Ref = Reference(Records, Options);
    for (const std::size_t PartRecords : {7, 997, 30011}) {
        SCOPED_TRACE("parts of " + std::to_string(PartRecords));
        ExpectMatches(BuildHealth(Errors, RangeTrendPeriod(AllDatesRange()), Options, PartRecords),
                      Ref);
    }
}

// The streamed reading cuts where its buffers end, not where a test asks: a burst chain and a
// flood that run through the whole file are cut wherever it is.
TEST(HealthParts, StreamedFiguresStraddlingItsPartsEqualThePlainReference) {
    const std::vector<TTimedRec> Records = Straddling(100000);
    const THealthOptions Options = With(10, 10, 3, 60);
    const TReference Ref = Reference(Records, Options);
    const TTempFile File(test::ErrorsText(LinesOf(Records)));
    ASSERT_GT(std::filesystem::file_size(File.Path()), 2u * (2u << 20)); // several parts
    THealth Streamed;
    std::string Message;
    ASSERT_TRUE(HealthOfErrorsFile(File.Path(), RangeTrendPeriod(AllDatesRange()), Options,
                                   Streamed, Message))
        << Message;
    ExpectMatches(Streamed, Ref);
}

// The planted features, said outright: were the reference wrong the same way as the tally, these
// would still catch it.
TEST(Health, PlantedFeaturesWithDefaults) {
    const THealth H = Loaded(Fixture(), THealthOptions{10, 10, 3, 60, true});
    std::vector<std::pair<std::string, std::string>> Quiet; // floods after the background's days
    std::vector<std::int64_t> Counts;
    for (const THealthFlood& F : H.Floods) {
        // The background ends with day 9, so from day 12 on only planted floods are left: 12 + 15
        // = 27 records across midnight and the 11 at 14:00.
        if (F.Start >= At(12, 0, 0, 0)) {
            Quiet.emplace_back(MomentText(F.Start), MomentText(F.End));
            Counts.push_back(F.Records);
        }
    }
    const std::vector<std::pair<std::string, std::string>> Expected = {
        {"2024-03-13 23:50:00", "2024-03-14 00:10:00"},
        {"2024-03-14 14:00:00", "2024-03-14 14:10:00"}};
    EXPECT_EQ(Quiet, Expected);
    EXPECT_EQ(Counts, (std::vector<std::int64_t>{27, 11}));
    // Returns a code, so it reports a missing one with ADD_FAILURE: a fatal assertion can only be
    // used where the function returns nothing.
    const auto CodeNamed = [&](const std::string& Text) {
        for (const THealthCode& C : H.Codes)
            if (C.CodeText == Text)
                return C;
        ADD_FAILURE() << Text;
        return THealthCode{};
    };
    EXPECT_EQ(CodeNamed("8001").Bursts, 0);
    EXPECT_EQ(CodeNamed("8002").LargestBurst, 3);
    EXPECT_EQ(CodeNamed("8003").LargestBurst, 4);
    EXPECT_EQ(CodeNamed("8004").Bursts, 0);
    EXPECT_EQ(CodeNamed("8005").Bursts, 2);
    EXPECT_EQ(H.Untimed, 2);
    EXPECT_EQ(H.OutOfOrder, 2);
    EXPECT_EQ(H.Late, 2); // both come after day 17, more than a day after their windows
    // Days 0 to 18 make 19. Day 18 has only untimed records and still counts; each day has 144
    // windows of ten minutes.
    EXPECT_EQ(H.Days, 19);
    EXPECT_EQ(H.FloodWindowsInPeriod(), 19 * 144);
}

TEST(Health, RankingIsTheSummarys) {
    const std::vector<TTimedRec> Records = Fixture();
    const TErrorList Errors = test::LoadLines(LinesOf(Records));
    TSummaryList Summary;
    std::int64_t Total = 0;
    std::string First, Last;
    BuildSummary(Errors, Day0 + 5, Day0 + 15, Summary, Total, First, Last);
    const THealth H = BuildHealth(Errors, RangeTrendPeriod({Day0 + 5, Day0 + 15}), {});
    EXPECT_EQ(H.Total, Total);
    EXPECT_EQ(H.Days, 11);
    ASSERT_EQ(H.Codes.size(), Summary.size());
    for (std::size_t K = 0; K < Summary.size(); ++K) {
        EXPECT_EQ(H.Codes[K].CodeText, Summary[K].CodeText);
        EXPECT_EQ(H.Codes[K].Count, Summary[K].Count);
    }
}

TEST(Health, MedianBeyondTheExactGapsIsWithinItsStatedPrecision) {
    std::vector<TTimedRec> Records;
    std::mt19937 Random(3);
    std::int64_t T = At(0, 0, 0, 0);
    std::vector<std::int64_t> Gaps;
    for (int K = 0; K < 2000; ++K) {
        const auto Gap = static_cast<std::int64_t>(1 + Random() % 5000);
        T += Gap;
        Gaps.push_back(Gap);
        Put(Records, "7", T);
    }
    // That leaves 1999 gaps, so the median is the middle one, at index 999. With gaps drawn from 1
    // to 5000 it lies near 2500, far above the range where the median is exact whatever the number
    // of gaps.
    Gaps.erase(Gaps.begin()); // the first record has no gap before it
    std::sort(Gaps.begin(), Gaps.end());
    const std::int64_t Exact = Gaps[(Gaps.size() - 1) / 2];
    const THealth H = Loaded(Records, {});
    ASSERT_EQ(H.Codes.size(), 1u);
    EXPECT_FALSE(H.Codes[0].MedianExact);
    EXPECT_EQ(H.Codes[0].ShortestGap, Gaps.front());
    EXPECT_LE(std::abs(static_cast<double>(H.Codes[0].MedianGap - Exact)),
              static_cast<double>(Exact) / 32.0);
}

// A figure exactly at its benchmark is within it; one record more is above.
TEST(HealthFigures, StatusAtTheBenchmarks) {
    // Only the day and record counts are filled in, since the averages looked up here need nothing
    // else.
    const auto StatusOf = [](std::int64_t Records, const std::string& Name) {
        THealth H;
        H.Days = 1;
        H.Total = Records;
        for (const THealthFigure& F : HealthFigures(H))
            if (F.Name == Name)
                return std::string(HealthStatusName(F.Status));
        ADD_FAILURE() << Name;
        return std::string();
    };
    // With one day, 144 records are 1 in ten minutes and 6 an hour, and 288 are 2 and 12, so both
    // averages change status at the same totals. The daily average has its own steps, just above
    // 150 and 300.
    const std::vector<std::tuple<std::int64_t, std::string, std::string>> Cases = {
        {144, "per_10_minutes_average", "within"},
        {145, "per_10_minutes_average", "above acceptable"},
        {288, "per_10_minutes_average", "above acceptable"},
        {289, "per_10_minutes_average", "above manageable"},
        {144, "per_hour_average", "within"},
        {145, "per_hour_average", "above acceptable"},
        {288, "per_hour_average", "above acceptable"},
        {289, "per_hour_average", "above manageable"},
        {150, "per_day_average", "within"},
        {151, "per_day_average", "above acceptable"},
        {301, "per_day_average", "above manageable"},
    };
    for (const auto& [Records, Name, Status] : Cases)
        EXPECT_EQ(StatusOf(Records, Name), Status) << Name << " " << Records;
}

// Hours, minutes and seconds need two digits each and colons between them, and whatever follows
// the seconds is ignored: 12:34:56 PM is 12 * 3600 + 34 * 60 + 56 = 45296. Text without a valid
// time gives -1, the mark the records here use for untimed.
TEST(Health, TimeOfDayIsTheLeadingHoursMinutesAndSeconds) {
    const std::vector<std::pair<std::string, std::int32_t>> Cases = {
        {"08:00:00", 28800}, {"23:59:59.999", 86399}, {"00:00:00", 0},
        {"24:00:00", -1},    {"8:00:00", -1},         {"08:60:00", -1},
        {"08:00:60", -1},    {"08:00", -1},           {"", -1},
        {"08-00-00", -1},    {"0a:00:00", -1},        {"12:34:56 PM", 45296},
    };
    for (const auto& [Text, Second] : Cases)
        EXPECT_EQ(SecondOfDay(Text), Second) << Text;
}

TEST(Health, OptionsOutsideTheirBoundsAreRefused) {
    EXPECT_FALSE(HealthOptionsFault({}));
    // Each set differs from 10, 10, 3 and 60 in one value only, so a refusal can be put down to
    // that value. Seven minutes is a case of its own: it does not divide a day evenly.
    for (const THealthOptions& Bad :
         {With(0, 10, 3, 60), With(10, 7, 3, 60), With(10, 0, 3, 60), With(10, 2880, 3, 60),
          With(10, 10, 1, 60), With(10, 10, 3, 0), With(10, 10, 1001, 60)})
        EXPECT_TRUE(HealthOptionsFault(Bad));
}

TEST(Health, EmptyPeriodHasNoDaysAndNoFigures) {
    const TErrorList Errors = test::LoadLines(LinesOf({{"1", Day0, 10}}));
    // The only record lies on the day before the period starts. The percentage below must come out
    // as 0 although there is no total to divide by.
    const THealth H = BuildHealth(Errors, RangeTrendPeriod({Day0 + 1, NoUpperBound}), {});
    EXPECT_EQ(H.Total, 0);
    EXPECT_EQ(H.Days, 0); // an open last day and no record to stand in for it
    EXPECT_TRUE(H.Codes.empty());
    EXPECT_EQ(H.TopTenPercent(), 0.0);
}

} // namespace
} // namespace vok
