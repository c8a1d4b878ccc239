// SPDX-License-Identifier: GPL-3.0-or-later
#include "health.h"

#include "calendar.h"
#include "day_window.h"
#include "decimal.h"
#include "flood_windows.h"
#include "kept_list.h"
#include "key_counts.h"
#include "log/ordered_work.h"
#include "log/pass_stop.h"
#include "log/ranking.h"
#include "search_threads.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

namespace vok {

namespace {

// Computes the alarm figures of a period in one pass over its records: rates, floods, and the gaps
// and bursts of each code. A code is first registered with AddCode, whose number the later calls
// use. Add then passes a record to Count, which keeps the figures of the whole period, and, if it
// has a time, to Follow, which keeps those that depend on the order of one code's records. Finish
// combines the shared TState into a THealth; it closes the flood windows, so it belongs after the
// last record. BuildHealth drives these steps from a loaded error list.
std::int64_t FloorDiv(std::int64_t Value, std::int64_t By) noexcept {
    // Division rounds toward zero, so a time before day 0 needs the correction: -1 / 600 gives 0,
    // which is above the true quotient and becomes -1.
    const std::int64_t Quotient = Value / By;
    return Quotient * By > Value ? Quotient - 1 : Quotient;
}

// Classes of the gap histogram: one a second below 32, then 16 to each power of two.
constexpr std::size_t ExactClasses = 32;
// Gaps lie within the days a date can hold (under 2^39 seconds): powers of two up to 2^39.
constexpr std::size_t GapClasses = ExactClasses + 35 * 16;

// The leading bit picks the power of two and the next four bits one of its 16 classes. A gap of
// 100 has exponent 6 and Sub (100 >> 2) & 15 = 9, so class 32 + 16 + 9 = 57. The gap must not be
// negative, which Follow ensures by skipping earlier times.
std::size_t GapClass(std::int64_t Gap) noexcept {
    if (Gap < static_cast<std::int64_t>(ExactClasses))
        return static_cast<std::size_t>(Gap);
    const auto Bits = static_cast<std::size_t>(std::bit_width(static_cast<std::uint64_t>(Gap)));
    const std::size_t Exponent = Bits - 1; // 5 or more
    const auto Sub = static_cast<std::size_t>((Gap >> (Exponent - 4)) & 15);
    return std::min(ExactClasses + (Exponent - 5) * 16 + Sub, GapClasses - 1);
}

// Undoes GapClass up to the width of the class: class 57 gives exponent 6, Sub 9 and width 4, so
// it covers 100 to 103 and returns 25 * 4 + 2 = 102. The result is within about 3 percent of any
// gap in the class.
std::int64_t GapClassMiddle(std::size_t Class) noexcept {
    if (Class < ExactClasses)
        return static_cast<std::int64_t>(Class);
    const std::size_t Exponent = (Class - ExactClasses) / 16 + 5;
    const std::size_t Sub = (Class - ExactClasses) % 16;
    const std::int64_t Width = std::int64_t{1} << (Exponent - 4);
    return static_cast<std::int64_t>(16 + Sub) * Width + Width / 2;
}

// The bursts of one code, its records taken in order.
struct TChatter {
    bool InBurst = false;
    THealthBurst Open;
    std::vector<std::int64_t> Pending; // records that may still start a burst, fewer than K
    std::int64_t Bursts = 0;
    std::int64_t LargestBurst = 0;
    std::int64_t LastBurst = 0;
    std::vector<THealthBurst> Kept;

    void CloseBurst(bool Keep) {
        ++Bursts;
        LargestBurst = std::max(LargestBurst, Open.Records);
        LastBurst = Open.Start;
        if (Keep)
            Kept.push_back(Open);
        InBurst = false;
    }

    void Add(std::int64_t Time, const THealthOptions& Options) {
        const std::int64_t Within = Options.ChatterSeconds;
        if (InBurst) {
            if (Time - Open.Start < Within) {
                ++Open.Records;
                Open.Last = Time;
                return;
            }
            CloseBurst(Options.KeepBursts);
        }
        Pending.push_back(Time);
        // A pending record whose window has ended without enough records starts no burst.
        std::size_t Drop = 0;
        while (Time - Pending[Drop] >= Within)
            ++Drop;
        Pending.erase(Pending.begin(), Pending.begin() + static_cast<std::ptrdiff_t>(Drop));
        if (Pending.size() >= static_cast<std::size_t>(Options.ChatterRecords)) {
            InBurst = true;
            Open = THealthBurst{Pending.front(), Time, static_cast<std::int64_t>(Pending.size())};
            Pending.clear();
        }
    }

    // What the records after a gap of at least ChatterSeconds came to, counted from there on
    // their own: that gap ends whatever came before it.
    void Continue(const TChatter& After, bool Keep) {
        if (InBurst)
            CloseBurst(Keep);
        Bursts += After.Bursts;
        LargestBurst = std::max(LargestBurst, After.LargestBurst);
        if (After.Bursts > 0)
            LastBurst = After.LastBurst;
        Kept.insert(Kept.end(), After.Kept.begin(), After.Kept.end());
        InBurst = After.InBurst;
        Open = After.Open;
        Pending = After.Pending;
    }
};

// The times between a code's records. They wait in Exact, which is the whole list while it holds
// at most MaxExactGaps; beyond, they go to the histogram a list at a time, so that the histogram
// is touched in bursts and not by every record.
struct TGaps {
    std::int64_t Count = 0;
    std::int64_t Shortest = std::numeric_limits<std::int64_t>::max();
    std::vector<std::int64_t> Exact;
    std::vector<std::uint32_t> Histogram; // GapClasses counts, once the exact gaps are too many

    void Add(std::int64_t Gap) {
        ++Count;
        Shortest = std::min(Shortest, Gap);
        Keep(Gap);
    }

    void Keep(std::int64_t Gap) {
        Exact.push_back(Gap);
        if (Exact.size() > MaxExactGaps)
            Flush();
    }

    void Flush() {
        if (Histogram.empty())
            Histogram.assign(GapClasses, 0);
        for (const std::int64_t Kept : Exact)
            ++Histogram[GapClass(Kept)];
        Exact.clear();
    }
};

// The classes of gaps with their counts, as a part figures them on its own thread: the join then
// adds a few classes to a histogram rather than a histogram to a histogram.
using TGapClasses = std::vector<std::pair<std::uint16_t, std::uint32_t>>;

// What each record of a code touches in the joined tally.
struct TCodeState {
    std::int64_t Count = 0;
    std::int64_t Latest = 0; // the time of its latest timed record in order
    bool Timed = false;      // there is one
    TChatter Chatter;
    TGaps Gaps;
    std::string Text;
    std::int32_t Code = 0;
};

// A part's timed records are one list in file order, each code's linked from one to the next:
// a part's memory follows its records, not its codes, and no copy of the times is made.
// A part holds fewer than 2^32 records.
constexpr std::uint32_t NoRecord = std::numeric_limits<std::uint32_t>::max();

// The times of one code's records along its links, from Head.
struct TChainTimes {
    std::span<const std::int64_t> Times;
    std::span<const std::uint32_t> Next;
    std::uint32_t Head = NoRecord;
};

// A code within one part. Its timed records in order (those earlier than one before them
// unlinked) are kept, and figured from the part's records alone: the gaps between them, and the
// bursts from the first gap of ChatterSeconds or more on. The join takes the records before that
// gap one by one, after the code's records in the parts before.
struct TPartCode {
    std::int64_t Count = 0;
    std::size_t Timed = 0;         // its timed records, in order or not
    std::uint32_t Head = NoRecord; // its first timed record
    std::uint32_t Tail = NoRecord; // its last timed record, while the part is filled
    std::size_t Kept = 0;          // of them in order
    std::int64_t Latest = 0;       // the time of the last of those
    static constexpr std::size_t NoSync = std::numeric_limits<std::size_t>::max();
    std::size_t Sync = NoSync; // how many of them come before the first such gap
    // The gaps between its times in order: their count, the shortest and their classes (in the
    // part's list of classes).
    std::int64_t Gaps = 0;
    std::int64_t ShortestGap = std::numeric_limits<std::int64_t>::max();
    std::size_t FirstClass = 0;
    std::size_t Classes = 0;
    TChatter Chatter; // from Sync on

    // Empty, keeping its memory for the next part.
    void Clear() {
        Count = 0;
        Timed = 0;
        Head = NoRecord;
        Tail = NoRecord;
        Kept = 0;
        Sync = NoSync;
        Gaps = 0;
        ShortestGap = std::numeric_limits<std::int64_t>::max();
        Classes = 0;
        Chatter.InBurst = false;
        Chatter.Pending.clear();
        Chatter.Bursts = 0;
        Chatter.LargestBurst = 0;
        Chatter.LastBurst = 0;
        Chatter.Kept.clear();
    }
};

// Codes whose memory a part keeps from part to part: the few of a usual log, not the many of a
// log with a code a record.
constexpr std::size_t KeptPartCodes = 4096;

} // namespace

struct THealthPart::TState {
    THealthOptions Options;
    std::vector<std::uint32_t> ClassCounts; // GapClasses of them, left zero between codes
    std::vector<TPartCode> Codes;           // the first Used of them
    std::size_t Used = 0;
    std::vector<std::int64_t> Times; // of the timed records, in file order
    std::vector<std::uint32_t> Next; // by record: its code's next record, or NoRecord
    TGapClasses Classes;
    detail::TKeyCounts Days;
    detail::TKeyCounts TenMinutes;
    detail::TPartFloods Floods;
    std::int64_t Total = 0;
    std::int64_t Untimed = 0;
    std::int64_t OutOfOrder = 0;
    std::int32_t FirstDay = std::numeric_limits<std::int32_t>::max();
    std::int32_t LastDay = std::numeric_limits<std::int32_t>::min();

    void Figure(TPartCode& C);
};

struct THealthTally::TState {
    THealthOptions Options;
    std::vector<TCodeState> Codes;
    detail::TKeyCounts Days;
    detail::TKeyCounts TenMinutes;
    std::optional<detail::TFloodWindows> Floods;
    std::int64_t Total = 0;
    std::int64_t Untimed = 0;
    std::int64_t OutOfOrder = 0;
    std::int32_t FirstDay = std::numeric_limits<std::int32_t>::max();
    std::int32_t LastDay = std::numeric_limits<std::int32_t>::min();

    void JoinCode(TCodeState& C, const TPartCode& P, const TChainTimes& Chain,
                  std::span<const TGapClasses::value_type> Classes);
};

// Gives the first fault found as a phrase for a message, or nothing when all the options are in
// range.
std::optional<std::string> HealthOptionsFault(const THealthOptions& Options) {
    if (Options.FloodRecords < 1 || Options.FloodRecords > MaxFloodRecords)
        return "the flood count must be 1 to " + DecimalText(MaxFloodRecords);
    // The range is tested before the remainder, so 0 is never a divisor. A length that divides the
    // day makes windows start at midnight on each day: 15 minutes gives 96 a day, while 7 would
    // leave 5 minutes over.
    if (Options.FloodMinutes < 1 || Options.FloodMinutes > MinutesPerDay ||
        MinutesPerDay % Options.FloodMinutes != 0)
        return std::string("the flood minutes must divide a day (1440 minutes): 1, 2, 5, 10, "
                           "15, 30, 60 and so on");
    // With a count of 1, a single record would already be a burst.
    if (Options.ChatterRecords < 2 || Options.ChatterRecords > MaxChatterRecords)
        return "the chattering count must be 2 to " + DecimalText(MaxChatterRecords);
    if (Options.ChatterSeconds < 1 || Options.ChatterSeconds > MaxChatterSeconds)
        return "the chattering seconds must be 1 to " + DecimalText(MaxChatterSeconds);
    return std::nullopt;
}

// Reads hh:mm:ss at the start of the text and ignores what follows: "07:30:05.12" gives 25200 +
// 1800 + 5 = 27005. Anything else gives -1, which Count takes as a record without a time; second
// 60 is refused as well.
std::int32_t SecondOfDay(std::string_view TimeText) noexcept {
    if (TimeText.size() < 8 || TimeText[2] != ':' || TimeText[5] != ':')
        return -1;
    // Gives -1 unless both characters are digits, which the range checks below then catch.
    const auto Pair = [&](std::size_t At) {
        const char High = TimeText[At];
        const char Low = TimeText[At + 1];
        if (High < '0' || High > '9' || Low < '0' || Low > '9')
            return -1;
        return (High - '0') * 10 + (Low - '0');
    };
    const int Hours = Pair(0);
    const int Minutes = Pair(3);
    const int Seconds = Pair(6);
    if (Hours < 0 || Hours > 23 || Minutes < 0 || Minutes > 59 || Seconds < 0 || Seconds > 59)
        return -1;
    return Hours * 3600 + Minutes * 60 + Seconds;
}

std::string MomentText(std::int64_t Time) {
    // Rounding down keeps the second within 0 to 86399 for times before day 0 as well: -1 is
    // 23:59:59 of day -1.
    const std::int64_t Day = FloorDiv(Time, SecondsPerDay);
    const std::int64_t Second = Time - Day * SecondsPerDay;
    std::string Text = DayText(static_cast<std::int32_t>(Day));
    const auto Two = [&](std::int64_t Value) {
        Text.push_back(static_cast<char>('0' + Value / 10));
        Text.push_back(static_cast<char>('0' + Value % 10));
    };
    Text.push_back(' ');
    Two(Second / 3600);
    Text.push_back(':');
    Two(Second / 60 % 60);
    Text.push_back(':');
    Two(Second % 60);
    return Text;
}

double THealth::Percent(std::int64_t Part, std::int64_t Whole) noexcept {
    // An empty whole gives 0 instead of a division by zero.
    return Whole > 0 ? 100.0 * static_cast<double>(Part) / static_cast<double>(Whole) : 0.0;
}

double THealth::PerDay() const noexcept {
    return Days > 0 ? static_cast<double>(Total) / static_cast<double>(Days) : 0.0;
}

double THealth::PerHour() const noexcept {
    // Untimed records belong to no hour, so they are left out here, though PerDay includes them.
    return Days > 0 ? static_cast<double>(Total - Untimed) / static_cast<double>(Hours()) : 0.0;
}

double THealth::PerTenMinutes() const noexcept {
    return Days > 0 ? static_cast<double>(Total - Untimed) / static_cast<double>(TenMinutePeriods())
                    : 0.0;
}

double THealth::FloodPercent() const noexcept {
    return Percent(FloodWindows, FloodWindowsInPeriod());
}

double THealth::TopTenPercent() const noexcept {
    if (Codes.empty())
        return 0.0;
    // The codes are in ranking order, so the tenth one's cumulative share is the answer; with 4
    // codes it is the fourth's.
    return Codes[std::min<std::size_t>(Codes.size(), 10) - 1].CumulativePercent;
}

THealthPart::THealthPart() : State_(std::make_unique<TState>()) {}
THealthPart::THealthPart(THealthPart&&) noexcept = default;
THealthPart& THealthPart::operator=(THealthPart&&) noexcept = default;
THealthPart::~THealthPart() = default;

void THealthPart::Reset(const THealthOptions& Options) {
    TState& S = *State_;
    S.Options = Options;
    if (S.Codes.size() > KeptPartCodes)
        S.Codes.resize(KeptPartCodes);
    S.Used = 0;
    S.Times.clear();
    S.Next.clear();
    S.Classes.clear();
    S.Days.Clear();
    S.TenMinutes.Clear();
    S.Floods.Reset(std::int64_t{Options.FloodMinutes} * 60, Options.FloodRecords);
    S.Total = 0;
    S.Untimed = 0;
    S.OutOfOrder = 0;
    S.FirstDay = std::numeric_limits<std::int32_t>::max();
    S.LastDay = std::numeric_limits<std::int32_t>::min();
}

std::uint32_t THealthPart::AddCode() {
    TState& S = *State_;
    if (S.Used < S.Codes.size())
        S.Codes[S.Used].Clear();
    else
        S.Codes.emplace_back();
    return static_cast<std::uint32_t>(S.Used++);
}

std::size_t THealthPart::CodeCount() const noexcept {
    return State_->Used;
}

void THealthPart::Add(std::uint32_t Code, std::int32_t Day, std::int32_t Second) {
    TState& S = *State_;
    ++S.Total;
    TPartCode& C = S.Codes[Code];
    ++C.Count;
    ++S.Days.At(Day);
    S.FirstDay = std::min(S.FirstDay, Day);
    S.LastDay = std::max(S.LastDay, Day);
    if (Second < 0) {
        ++S.Untimed;
        return;
    }
    const std::int64_t Time = std::int64_t{Day} * SecondsPerDay + Second;
    ++S.TenMinutes.At(FloorDiv(Time, 600));
    S.Floods.Add(Code, Time);
    const auto Record = static_cast<std::uint32_t>(S.Times.size());
    detail::AppendKept(S.Times, Time);
    detail::AppendKept(S.Next, NoRecord);
    if (C.Timed++ == 0)
        C.Head = Record;
    else
        S.Next[C.Tail] = Record;
    C.Tail = Record;
}

// The code's records along its links, in file order: those in order stay linked, the rest are
// out of order and unlinked.
void THealthPart::TState::Figure(TPartCode& C) {
    const std::int64_t Within = Options.ChatterSeconds;
    C.FirstClass = Classes.size();
    std::uint32_t Kept = C.Head;
    std::int64_t Latest = Times[Kept];
    std::size_t InOrder = 1;
    for (std::uint32_t Record = Next[Kept]; Record != NoRecord; Record = Next[Record]) {
        const std::int64_t Time = Times[Record];
        if (Time < Latest) {
            ++OutOfOrder;
            Next[Kept] = Next[Record];
            continue;
        }
        const std::int64_t Gap = Time - Latest;
        C.ShortestGap = std::min(C.ShortestGap, Gap);
        const auto Class = static_cast<std::uint16_t>(GapClass(Gap));
        if (ClassCounts[Class]++ == 0)
            detail::AppendKept(Classes, Class, 0u);
        if (C.Sync == TPartCode::NoSync && Gap >= Within)
            C.Sync = InOrder;
        ++InOrder;
        Kept = Record;
        Latest = Time;
        if (C.Sync != TPartCode::NoSync)
            C.Chatter.Add(Time, Options);
    }
    C.Kept = InOrder;
    C.Latest = Latest;
    C.Gaps = static_cast<std::int64_t>(InOrder) - 1;
    C.Classes = Classes.size() - C.FirstClass;
    for (std::size_t K = C.FirstClass; K < Classes.size(); ++K) {
        Classes[K].second = ClassCounts[Classes[K].first];
        ClassCounts[Classes[K].first] = 0;
    }
}

void THealthPart::Close() {
    TState& S = *State_;
    S.Floods.Close();
    if (S.ClassCounts.size() != GapClasses)
        S.ClassCounts.assign(GapClasses, 0);
    for (std::size_t K = 0; K < S.Used; ++K) {
        TPartCode& C = S.Codes[K];
        if (C.Timed > 0)
            S.Figure(C);
    }
}

THealthTally::THealthTally(const THealthOptions& Options) : State_(std::make_unique<TState>()) {
    State_->Options = Options;
    State_->Floods.emplace(std::int64_t{Options.FloodMinutes} * 60, Options.FloodRecords);
}

// Defined here because TState is complete only in this file, and unique_ptr needs that to destroy
// it. A tally that was moved from has no state and must be assigned to before further use.
THealthTally::THealthTally(THealthTally&&) noexcept = default;
THealthTally& THealthTally::operator=(THealthTally&&) noexcept = default;
THealthTally::~THealthTally() = default;

// Numbers run from 0 in order of registration. There is no check for duplicates: adding the same
// text twice gives two separate codes.
std::uint32_t THealthTally::AddCode(std::string_view CodeText, std::int32_t Code) {
    TCodeState& State = State_->Codes.emplace_back();
    State.Text.assign(CodeText);
    State.Code = Code;
    return static_cast<std::uint32_t>(State_->Codes.size() - 1);
}

std::size_t THealthTally::CodeCount() const noexcept {
    return State_->Codes.size();
}

void THealthTally::TState::JoinCode(TCodeState& C, const TPartCode& P, const TChainTimes& Chain,
                                    std::span<const TGapClasses::value_type> Classes) {
    C.Count += P.Count;
    if (P.Kept == 0)
        return;
    const std::span<const std::int64_t> Times = Chain.Times;
    const std::span<const std::uint32_t> Next = Chain.Next;
    // The part's records in order are those of the code in order once the ones earlier than its
    // latest before the part are left out: a first few of them, the times being sorted.
    std::size_t First = 0;
    std::uint32_t From = Chain.Head;
    if (C.Timed) {
        for (; From != NoRecord && Times[From] < C.Latest; From = Next[From])
            ++First;
    }
    OutOfOrder += static_cast<std::int64_t>(First);
    if (From == NoRecord)
        return;
    if (C.Timed)
        C.Gaps.Add(Times[From] - C.Latest);
    if (First == 0) {
        // The part's gaps, as had they been added one by one: exact while there are few.
        TGaps& Gaps = C.Gaps;
        if (P.Gaps > 0) {
            Gaps.Count += P.Gaps;
            Gaps.Shortest = std::min(Gaps.Shortest, P.ShortestGap);
            if (Gaps.Histogram.empty() &&
                Gaps.Exact.size() + static_cast<std::size_t>(P.Gaps) <= MaxExactGaps) {
                for (std::uint32_t R = From; Next[R] != NoRecord; R = Next[R])
                    Gaps.Exact.push_back(Times[Next[R]] - Times[R]);
            } else {
                Gaps.Flush();
                for (const auto& [Class, InClass] : Classes)
                    Gaps.Histogram[Class] += InClass;
            }
        }
        std::size_t Head = 0;
        for (std::uint32_t R = From; R != NoRecord && Head < P.Sync; R = Next[R], ++Head)
            C.Chatter.Add(Times[R], Options);
        if (P.Sync != TPartCode::NoSync)
            C.Chatter.Continue(P.Chatter, Options.KeepBursts);
    } else {
        // Some of the part's records come before the code's latest: what the part figured from
        // them does not hold, and the rest are taken one by one.
        for (std::uint32_t R = From; Next[R] != NoRecord; R = Next[R])
            C.Gaps.Add(Times[Next[R]] - Times[R]);
        for (std::uint32_t R = From; R != NoRecord; R = Next[R])
            C.Chatter.Add(Times[R], Options);
    }
    C.Timed = true;
    C.Latest = P.Latest;
}

void THealthTally::Join(const THealthPart& Part, std::span<const std::uint32_t> CodeOf) {
    TState& S = *State_;
    const THealthPart::TState& P = *Part.State_;
    S.Total += P.Total;
    S.Untimed += P.Untimed;
    S.OutOfOrder += P.OutOfOrder;
    S.FirstDay = std::min(S.FirstDay, P.FirstDay);
    S.LastDay = std::max(S.LastDay, P.LastDay);
    S.Days.Add(P.Days);
    S.TenMinutes.Add(P.TenMinutes);
    S.Floods->Join(P.Floods, CodeOf);
    const std::span<const TGapClasses::value_type> Classes(P.Classes);
    for (std::size_t K = 0; K < P.Used; ++K) {
        const TPartCode& C = P.Codes[K];
        S.JoinCode(S.Codes[CodeOf[K]], C, TChainTimes{P.Times, P.Next, C.Head},
                   Classes.subspan(C.FirstClass, C.Classes));
    }
}

namespace {

std::int64_t MedianGap(const TGaps& C, bool& Exact) {
    Exact = C.Histogram.empty();
    const auto Rank = static_cast<std::size_t>((C.Count - 1) / 2);
    if (Exact) {
        std::vector<std::int64_t> Gaps = C.Exact;
        std::nth_element(Gaps.begin(), Gaps.begin() + static_cast<std::ptrdiff_t>(Rank),
                         Gaps.end());
        return Gaps[Rank];
    }
    std::size_t Seen = 0;
    for (std::size_t Class = 0; Class < C.Histogram.size(); ++Class) {
        Seen += static_cast<std::size_t>(C.Histogram[Class]);
        if (Seen > Rank) {
            // The exact classes hold one value each; the others give their middle.
            Exact = Class < ExactClasses;
            return GapClassMiddle(Class);
        }
    }
    return 0;
}

// The covered days, as a trend has them: the period's own sides widened to any record beyond
// them, and the records' first and last day for a side left open.
void CoverDays(const TTrendPeriod& Period, std::int32_t FirstRecord, std::int32_t LastRecord,
               THealth& Health) {
    const bool AnyRecord = FirstRecord <= LastRecord;
    // A period starting on day 10 with a record on day 8 starts on day 8.
    if (Period.FirstDay)
        Health.FirstDay = AnyRecord ? std::min(*Period.FirstDay, FirstRecord) : *Period.FirstDay;
    else
        Health.FirstDay = FirstRecord;
    if (Period.LastDay)
        Health.LastDay = AnyRecord ? std::max(*Period.LastDay, LastRecord) : *Period.LastDay;
    else
        Health.LastDay = LastRecord;
    // An open side with no records still has its crossed starting limit. 0 and -1 make the day
    // count below 0, which the rates test for.
    if (Health.FirstDay > Health.LastDay) {
        Health.FirstDay = 0;
        Health.LastDay = -1;
    }
    Health.Days = std::int64_t{Health.LastDay} - Health.FirstDay + 1;
}

void CountRates(const detail::TKeyCounts& Days, const detail::TKeyCounts& TenMinutes,
                THealth& Health) {
    Days.ForEach([&](std::int64_t, std::int64_t Count) {
        Health.HighestDay = std::max(Health.HighestDay, Count);
    });
    const auto CountHour = [&](std::int64_t Count) {
        Health.HighestHour = std::max(Health.HighestHour, Count);
        Health.HoursAboveAcceptable += Count > AcceptablePerHour ? 1 : 0;
        Health.HoursAboveManageable += Count > ManageablePerHour ? 1 : 0;
    };
    // The 10 minutes come in order, so an hour's come together.
    bool AnyHour = false;
    std::int64_t Hour = 0;
    std::int64_t InHour = 0;
    TenMinutes.ForEach([&](std::int64_t Key, std::int64_t Count) {
        Health.HighestTenMinutes = std::max(Health.HighestTenMinutes, Count);
        Health.TenMinutesAboveAcceptable += Count > AcceptablePerTenMinutes ? 1 : 0;
        Health.TenMinutesAboveManageable += Count > ManageablePerTenMinutes ? 1 : 0;
        const std::int64_t Of = FloorDiv(Key, 6);
        if (AnyHour && Of != Hour)
            CountHour(InHour);
        if (!AnyHour || Of != Hour)
            InHour = 0;
        AnyHour = true;
        Hour = Of;
        InHour += Count;
    });
    if (AnyHour)
        CountHour(InHour);
}

} // namespace

THealth THealthTally::Finish(const TTrendPeriod& Period) {
    TState& S = *State_;
    THealth Health;
    Health.Options = S.Options;
    Health.Total = S.Total;
    Health.Untimed = S.Untimed;
    Health.OutOfOrder = S.OutOfOrder;
    CoverDays(Period, S.FirstDay, S.LastDay, Health);
    CountRates(S.Days, S.TenMinutes, Health);
    std::vector<std::string_view> Texts;
    for (const TCodeState& C : S.Codes)
        Texts.emplace_back(C.Text);
    Health.Floods = S.Floods->Finish(Texts);
    Health.FloodWindows = S.Floods->FloodWindows();
    Health.Late = S.Floods->Late();

    std::vector<std::int64_t> Counts(S.Codes.size());
    for (std::size_t K = 0; K < Counts.size(); ++K)
        Counts[K] = S.Codes[K].Count;
    std::int64_t Cumulative = 0;
    for (const std::size_t K : RankByCount(Counts)) {
        TCodeState& C = S.Codes[K];
        THealthCode& Code = Health.Codes.emplace_back();
        Code.CodeText = C.Text;
        Code.Code = C.Code;
        Code.Count = C.Count;
        Cumulative += C.Count;
        Code.SharePercent = THealth::Percent(C.Count, S.Total);
        Code.CumulativePercent = THealth::Percent(Cumulative, S.Total);
        Code.Gaps = C.Gaps.Count;
        if (!C.Gaps.Histogram.empty())
            C.Gaps.Flush();
        if (C.Gaps.Count > 0) {
            Code.ShortestGap = C.Gaps.Shortest;
            Code.MedianGap = MedianGap(C.Gaps, Code.MedianExact);
        }
        if (C.Chatter.InBurst)
            C.Chatter.CloseBurst(S.Options.KeepBursts);
        Code.Bursts = C.Chatter.Bursts;
        Code.LargestBurst = C.Chatter.LargestBurst;
        Code.LastBurst = C.Chatter.LastBurst;
        Code.KeptBursts = std::move(C.Chatter.Kept);
        Health.ChatteringCodes += Code.Bursts > 0 ? 1 : 0;
    }
    return Health;
}

// The date and time are the second column, and a valid line has five more tabs after it.
std::string_view TimeTextAt(const TErrorList& Errors, std::size_t Index) {
    // The searches run to the end of all the bytes, not of the line, so they rely on the line
    // having its tabs.
    const char* const Line = Errors.LineStartAt(Index);
    const char* const End = Errors.Bytes().data() + Errors.Bytes().size();
    const auto* First = static_cast<const char*>(std::memchr(Line, '\t', End - Line));
    if (!First)
        return {};
    const auto* Second = static_cast<const char*>(std::memchr(First + 1, '\t', End - First - 1));
    if (!Second)
        return {};
    const std::string_view Column2(First + 1, static_cast<std::size_t>(Second - First - 1));
    // Skips the date and the character after it, 11 in all. A shorter column gives an empty text,
    // which SecondOfDay turns into -1, so the record counts as untimed.
    return Column2.size() > 11 ? Column2.substr(11) : std::string_view{};
}

THealth BuildHealth(const TErrorList& Errors, const TTrendPeriod& Period,
                    const THealthOptions& Options, std::size_t PartRecords,
                    const std::atomic<bool>* Stop) {
    THealthTally Tally(Options);
    PartRecords = std::max<std::size_t>(PartRecords, 1);
    const std::size_t Parts = (Errors.size() + PartRecords - 1) / PartRecords;
    const std::size_t Threads = std::min(detail::WorkThreads(), std::max<std::size_t>(Parts, 1));
    // A part's codes are numbered through a table by group, one for each thread.
    std::vector<std::vector<std::uint32_t>> LocalOf(Threads);
    const TDayWindow Window(Period.Range);
    struct TListPart {
        THealthPart Part;
        std::vector<std::uint32_t> Groups;     // by the part's code
        std::vector<std::size_t> FirstRecords; // by the part's code
    };
    std::size_t NextPart = 0;
    const auto Next = [&]() -> std::optional<TRecordRange> {
        // A stop ends the handing out of parts; the threads finish the ones they have.
        if (NextPart == Parts || StopRequested(Stop))
            return std::nullopt;
        const std::size_t Begin = NextPart++ * PartRecords;
        return TRecordRange{Begin, std::min(Begin + PartRecords, Errors.size())};
    };
    const auto Count = [&](TRecordRange& Range, TListPart& Part, std::size_t Thread) {
        Part.Part.Reset(Options);
        Part.Groups.clear();
        Part.FirstRecords.clear();
        std::vector<std::uint32_t>& Local = LocalOf[Thread];
        if (Local.size() < Errors.GroupCount())
            Local.assign(Errors.GroupCount(), 0);
        for (std::size_t Index = Range.Begin; Index < Range.End;) {
            const std::size_t Chunk = Index >> TErrorList::ChunkBits;
            const std::span<const std::int32_t> Days = Errors.DayChunk(Chunk);
            const std::span<const std::uint32_t> Groups = Errors.GroupChunk(Chunk);
            const std::size_t Base = Chunk << TErrorList::ChunkBits;
            const std::size_t End = std::min(Range.End, Base + Days.size());
            for (; Index < End; ++Index) {
                const std::int32_t Day = Days[Index - Base];
                if (!Window.Contains(Day))
                    continue;
                const std::uint32_t Group = Groups[Index - Base];
                std::uint32_t& Code = Local[Group];
                if (Code == 0) {
                    Code = Part.Part.AddCode() + 1;
                    Part.Groups.push_back(Group);
                    Part.FirstRecords.push_back(Index);
                }
                Part.Part.Add(Code - 1, Day, SecondOfDay(TimeTextAt(Errors, Index)));
            }
        }
        Part.Part.Close();
        for (const std::uint32_t Group : Part.Groups)
            Local[Group] = 0;
    };
    constexpr std::uint32_t Unseen = std::numeric_limits<std::uint32_t>::max();
    std::vector<std::uint32_t> CodeOf(Errors.GroupCount(), Unseen);
    std::vector<std::uint32_t> OfPart;
    const auto Join = [&](TRecordRange&, TListPart& Part) {
        OfPart.clear();
        for (std::size_t K = 0; K < Part.Groups.size(); ++K) {
            std::uint32_t& Code = CodeOf[Part.Groups[K]];
            if (Code == Unseen)
                Code = Tally.AddCode(Errors.CodeTextAt(Part.FirstRecords[K]),
                                     Errors.Group(Part.Groups[K]).Code);
            OfPart.push_back(Code);
        }
        Tally.Join(Part.Part, OfPart);
        return true;
    };
    detail::RunInOrder<TRecordRange, TListPart>(Threads, 2 * Threads, Next, Count, Join, [] {});
    ThrowIfStopped(Stop);
    return Tally.Finish(Period);
}

} // namespace vok
