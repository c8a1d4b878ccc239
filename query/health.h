// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Alarm-management figures of a period: how the records compare with the benchmarks of the alarm
// management standards (ISA-18.2 / IEC 62682, EEMUA 191): the rates, the floods, the chattering
// codes, the bad actors and how soon each code comes back.
//
// Time of a record: its day number and the HH:MM:SS at the start of its TimeText (hours 00-23,
// minutes and seconds 00-59); whatever follows the seconds, a fraction for instance, is ignored.
// A record whose TimeText does not start so is "untimed": it counts in the total, the days and
// the bad actors, and in nothing that needs its time of day.
//
// Order: a log is written in time order but need not be. The counts per day, hour, 10 minutes
// and flood window are sums, the same in any order, and so are the floods made from them. A
// code's chattering and its times between records are read off its records in file order: a
// record dated earlier than the latest record of its code seen before it is "out of order" and
// left out of those two figures of its code (it still counts everywhere else); the number of such
// records is given, so an unordered log shows as one.
//
// The floods' codes are counted per window while the window is open, and a record more than a
// day after a window closes it: a record that comes for a window already closed is "late", in
// the counts but not among its flood's codes (exact for a log in time order; flood_windows.h).
//
// Memory: per code of the period a few counters, up to ChatterRecords - 1 times and its times
// between records (exactly while there are at most MaxExactGaps of them, then in a histogram of
// fixed size); a count per day, per 10 minutes and per flood window, in pages of 64 next to one
// another, for the pages with any record; the codes of the open windows (a day's) and of each
// flood. Nothing grows with the number of records beyond that, except the kept bursts when asked
// for (the window shows them, the command line does not), and the parts being counted, some 20
// bytes a record each.

#include "period.h"
#include "trend.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vok {

// The options, with the defaults the standards use.
struct THealthOptions {
    std::int32_t FloodRecords = 10;   // a flood window has more records than this
    std::int32_t FloodMinutes = 10;   // the length of a flood window; divides a day
    std::int32_t ChatterRecords = 3;  // a burst has at least this many records of one code
    std::int32_t ChatterSeconds = 60; // within this many seconds of its first
    bool KeepBursts = false;          // keep every burst of every code, not only its figures
};

inline constexpr std::int32_t MinutesPerDay = 1440;
// The benchmarks of the rates: records per hour and per 10 minutes that are acceptable, and the
// most that are manageable.
inline constexpr std::int64_t AcceptablePerHour = 6;
inline constexpr std::int64_t ManageablePerHour = 12;
inline constexpr std::int64_t AcceptablePerTenMinutes = 1;
inline constexpr std::int64_t ManageablePerTenMinutes = 2;
inline constexpr std::int32_t MaxFloodRecords = 1000000;
inline constexpr std::int32_t MaxChatterRecords = 1000; // the times a code holds back
inline constexpr std::int32_t MaxChatterSeconds = 86400;

// Why the options cannot be used, or nullopt.
std::optional<std::string> HealthOptionsFault(const THealthOptions& Options);

// TimeText of a loaded record, read straight from its line.
std::string_view TimeTextAt(const TErrorList& Errors, std::size_t Index);

// A time of day parsed from the start of TimeText: seconds from midnight, or -1 when untimed.
std::int32_t SecondOfDay(std::string_view TimeText) noexcept;

// Times are seconds counted from the start of day number 0: Day * 86400 + SecondOfDay.
inline constexpr std::int64_t SecondsPerDay = 86400;
// "YYYY-MM-DD hh:mm:ss".
std::string MomentText(std::int64_t Time);

// A code's times between records are kept exactly up to this many; beyond, in a histogram whose
// classes are exact below 32 seconds and 1/16 of a power of two wide above, so that the median
// given (the middle of its class) is within 1/32 (3.2 %) of the exact one.
inline constexpr std::size_t MaxExactGaps = 256;

struct THealthFlood {
    std::int64_t Start = 0; // the first window's start
    std::int64_t End = 0;   // the last window's end (the moment after it)
    std::int64_t Records = 0;
    std::int64_t Windows = 0;
    // Its most frequent codes, at most three, most first (equal counts: the code seen first in
    // the period first), with their counts in the flood.
    std::vector<std::pair<std::string, std::int64_t>> TopCodes;
};

// A burst: records of one code, the first and every one less than ChatterSeconds after it, at
// least ChatterRecords of them. The code's records taken in order, a burst starts at a record
// when the records from it on within ChatterSeconds are enough, and takes them all; the record
// after them may start the next one. A record that starts none is passed by, and the next may.
struct THealthBurst {
    std::int64_t Start = 0; // its first record
    std::int64_t Last = 0;  // its last record
    std::int64_t Records = 0;
};

// One code of the period, in the ranking's order.
struct THealthCode {
    std::string CodeText; // of its first record in the period, as the summary has it
    std::int32_t Code = 0;
    std::int64_t Count = 0;
    double SharePercent = 0;      // of every record of the period
    double CumulativePercent = 0; // of this code and those ranked before it
    // Times between its records in seconds (taken in order, untimed and out of order left out):
    // how many, the shortest and the median (the lower of the two middle ones when even).
    std::int64_t Gaps = 0;
    std::int64_t ShortestGap = 0;
    std::int64_t MedianGap = 0;
    bool MedianExact = true; // false when it comes from the histogram
    // Chattering: its bursts, the largest, the start of the last one.
    std::int64_t Bursts = 0;
    std::int64_t LargestBurst = 0;
    std::int64_t LastBurst = 0;
    std::vector<THealthBurst> KeptBursts; // when KeepBursts
};

// What the tally comes to. Rates count the period's days (FirstDay to LastDay): an hour or 10
// minutes without a record counts as one with none.
struct THealth {
    THealthOptions Options;
    std::int32_t FirstDay = 0; // the covered days, as a trend covers them
    std::int32_t LastDay = -1; // none when FirstDay > LastDay
    std::int64_t Days = 0;
    std::int64_t Total = 0;      // records of the period
    std::int64_t Untimed = 0;    // of them without a time of day
    std::int64_t OutOfOrder = 0; // of them earlier than their code's latest before them
    std::int64_t Late = 0;       // of them too late for their flood's codes (see flood_windows.h)

    std::int64_t HighestDay = 0; // records in the busiest day, hour and 10 minutes
    std::int64_t HighestHour = 0;
    std::int64_t HighestTenMinutes = 0;
    std::int64_t HoursAboveAcceptable = 0;      // hours with more than 6 records
    std::int64_t HoursAboveManageable = 0;      // more than 12
    std::int64_t TenMinutesAboveAcceptable = 0; // 10 minutes with more than 1
    std::int64_t TenMinutesAboveManageable = 0; // more than 2

    std::vector<THealthFlood> Floods; // in time order
    std::int64_t FloodWindows = 0;    // windows in a flood

    std::vector<THealthCode> Codes; // in the ranking's order
    std::int64_t ChatteringCodes = 0;

    std::int64_t Hours() const noexcept { return Days * 24; }
    std::int64_t TenMinutePeriods() const noexcept { return Days * 144; }
    std::int64_t FloodWindowsInPeriod() const noexcept {
        return Days * (MinutesPerDay / Options.FloodMinutes);
    }
    double PerDay() const noexcept;
    double PerHour() const noexcept;
    double PerTenMinutes() const noexcept;
    double FloodPercent() const noexcept; // of the period's flood windows
    double TopTenPercent() const noexcept;
    // Of the period's hours and 10 minutes, in percent.
    static double Percent(std::int64_t Part, std::int64_t Whole) noexcept;
};

// One part of a period's records, counted on its own thread: the sums of its records, and what
// each of its codes and flood windows comes to from the part's own records alone, for a tally to
// join in file order. The codes are numbered by the caller, in the order they first occur in the
// part.
class THealthPart {
public:
    THealthPart();
    THealthPart(THealthPart&&) noexcept;
    THealthPart& operator=(THealthPart&&) noexcept;
    ~THealthPart();

    // Empties the part for new records counted with Options.
    void Reset(const THealthOptions& Options);
    // The next code's number.
    std::uint32_t AddCode();
    std::size_t CodeCount() const noexcept;
    // One record: its code, day and second of the day (-1 when untimed), in file order.
    void Add(std::uint32_t Code, std::int32_t Day, std::int32_t Second);
    // After the part's last record, on the part's thread: what can be summed before the join.
    void Close();

private:
    friend class THealthTally;
    struct TState;
    std::unique_ptr<TState> State_;
};

// Counts the records of a period part by part, the parts in file order. The codes are numbered
// by the caller, in the order they first occur in the period.
class THealthTally {
public:
    explicit THealthTally(const THealthOptions& Options);
    THealthTally(THealthTally&&) noexcept;
    THealthTally& operator=(THealthTally&&) noexcept;
    ~THealthTally();

    // The next code's number, its text that of its first record in the period.
    std::uint32_t AddCode(std::string_view CodeText, std::int32_t Code);
    std::size_t CodeCount() const noexcept;
    // The next part, counted with the tally's options; CodeOf gives the tally's number of each of
    // the part's codes. The figures are those of the part's records taken one at a time after
    // the parts before: what straddles a part's edge (a burst, a flood, a gap) comes out whole.
    void Join(const THealthPart& Part, std::span<const std::uint32_t> CodeOf);

    // The figures over the covered days of Period; once, after the last part.
    THealth Finish(const TTrendPeriod& Period);

private:
    struct TState;
    std::unique_ptr<TState> State_;
};

// Records a part of a loaded list holds when the tally is shared between threads.
inline constexpr std::size_t HealthPartRecords = std::size_t{1} << 18;

// The tally of the period's records of a loaded list, counted in parts of PartRecords records
// on every core. Stop, when set (log/pass_stop.h), ends the count within a part of every thread
// by throwing TPassCancelled.
THealth BuildHealth(const TErrorList& Errors, const TTrendPeriod& Period,
                    const THealthOptions& Options, std::size_t PartRecords = HealthPartRecords,
                    const std::atomic<bool>* Stop = nullptr);

} // namespace vok
