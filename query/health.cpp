// SPDX-License-Identifier: GPL-3.0-or-later
#include "health.h"

#include "calendar.h"
#include "day_window.h"
#include "decimal.h"
#include "flood_windows.h"
#include "log/ranking.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <unordered_map>

namespace vok {

namespace {

std::int64_t FloorDiv(std::int64_t Value, std::int64_t By) noexcept {
    const std::int64_t Quotient = Value / By;
    return Quotient * By > Value ? Quotient - 1 : Quotient;
}

// Classes of the gap histogram: one a second below 32, then 16 to each power of two.
constexpr std::size_t ExactClasses = 32;
// Gaps lie within the days a date can hold (under 2^39 seconds): powers of two up to 2^39.
constexpr std::size_t GapClasses = ExactClasses + 35 * 16;

std::size_t GapClass(std::int64_t Gap) noexcept {
    if (Gap < static_cast<std::int64_t>(ExactClasses))
        return static_cast<std::size_t>(Gap);
    const auto Bits = static_cast<std::size_t>(std::bit_width(static_cast<std::uint64_t>(Gap)));
    const std::size_t Exponent = Bits - 1; // 5 or more
    const auto Sub = static_cast<std::size_t>((Gap >> (Exponent - 4)) & 15);
    return std::min(ExactClasses + (Exponent - 5) * 16 + Sub, GapClasses - 1);
}

std::int64_t GapClassMiddle(std::size_t Class) noexcept {
    if (Class < ExactClasses)
        return static_cast<std::int64_t>(Class);
    const std::size_t Exponent = (Class - ExactClasses) / 16 + 5;
    const std::size_t Sub = (Class - ExactClasses) % 16;
    const std::int64_t Width = std::int64_t{1} << (Exponent - 4);
    return static_cast<std::int64_t>(16 + Sub) * Width + Width / 2;
}

// A count per key, with the key last counted at hand: records in time order mostly fall in the
// window or day of the record before.
template <typename TValue> class TCountMap {
public:
    TValue& At(std::int64_t Key) {
        if (Last_ && Key == LastKey_)
            return *Last_;
        Last_ = &Map_[Key];
        LastKey_ = Key;
        return *Last_;
    }
    const std::unordered_map<std::int64_t, TValue>& Map() const noexcept { return Map_; }

private:
    std::unordered_map<std::int64_t, TValue> Map_;
    TValue* Last_ = nullptr; // elements of an unordered_map stay in place
    std::int64_t LastKey_ = 0;
};

// What each record touches first, so that a record of a code reads one or two cache lines.
struct TCodeState {
    std::int64_t Count = 0;
    std::int64_t Latest = 0; // the time of its latest timed record in order
    bool Timed = false;      // there is one
    bool InBurst = false;
    THealthBurst Open;
    std::int64_t GapCount = 0;
    std::int64_t ShortestGap = std::numeric_limits<std::int64_t>::max();
    std::vector<std::int64_t> Pending; // records that may still start a burst, fewer than K

    std::vector<std::int64_t> ExactGaps;
    std::vector<std::uint32_t> Histogram; // GapClasses counts, once the exact gaps are too many
    std::int64_t Bursts = 0;
    std::int64_t LargestBurst = 0;
    std::int64_t LastBurst = 0;
    std::vector<THealthBurst> Kept;
    std::string Text;
    std::int32_t Code = 0;
};

} // namespace

struct THealthTally::TState {
    THealthOptions Options;
    std::int64_t WindowSeconds = 600;
    std::vector<TCodeState> Codes;
    TCountMap<std::int64_t> Days;
    TCountMap<std::int64_t> TenMinutes;
    std::optional<detail::TFloodWindows> Floods;
    std::int64_t Total = 0;
    std::int64_t Untimed = 0;
    std::int64_t OutOfOrder = 0;
    std::int32_t FirstDay = std::numeric_limits<std::int32_t>::max();
    std::int32_t LastDay = std::numeric_limits<std::int32_t>::min();

    void CloseBurst(TCodeState& C) const {
        ++C.Bursts;
        C.LargestBurst = std::max(C.LargestBurst, C.Open.Records);
        C.LastBurst = C.Open.Start;
        if (Options.KeepBursts)
            C.Kept.push_back(C.Open);
        C.InBurst = false;
    }

    void Chatter(TCodeState& C, std::int64_t Time) const {
        const std::int64_t Within = Options.ChatterSeconds;
        if (C.InBurst) {
            if (Time - C.Open.Start < Within) {
                ++C.Open.Records;
                C.Open.Last = Time;
                return;
            }
            CloseBurst(C);
        }
        C.Pending.push_back(Time);
        // A pending record whose window has ended without enough records starts no burst.
        std::size_t Drop = 0;
        while (Time - C.Pending[Drop] >= Within)
            ++Drop;
        C.Pending.erase(C.Pending.begin(), C.Pending.begin() + static_cast<std::ptrdiff_t>(Drop));
        if (C.Pending.size() >= static_cast<std::size_t>(Options.ChatterRecords)) {
            C.InBurst = true;
            C.Open =
                THealthBurst{C.Pending.front(), Time, static_cast<std::int64_t>(C.Pending.size())};
            C.Pending.clear();
        }
    }

    // The gaps wait in ExactGaps, which is the whole list while it holds at most MaxExactGaps;
    // beyond, they go to the histogram a list at a time, so that the histogram is touched in
    // bursts and not by every record.
    static void AddGap(TCodeState& C, std::int64_t Gap) {
        ++C.GapCount;
        C.ShortestGap = std::min(C.ShortestGap, Gap);
        C.ExactGaps.push_back(Gap);
        if (C.ExactGaps.size() > MaxExactGaps)
            FlushGaps(C);
    }

    static void FlushGaps(TCodeState& C) {
        if (C.Histogram.empty())
            C.Histogram.assign(GapClasses, 0);
        for (const std::int64_t Kept : C.ExactGaps)
            ++C.Histogram[GapClass(Kept)];
        C.ExactGaps.clear();
    }
};

std::optional<std::string> HealthOptionsFault(const THealthOptions& Options) {
    if (Options.FloodRecords < 1 || Options.FloodRecords > MaxFloodRecords)
        return "the flood count must be 1 to " + DecimalText(MaxFloodRecords);
    if (Options.FloodMinutes < 1 || Options.FloodMinutes > MinutesPerDay ||
        MinutesPerDay % Options.FloodMinutes != 0)
        return std::string("the flood minutes must divide a day (1440 minutes): 1, 2, 5, 10, "
                           "15, 30, 60 and so on");
    if (Options.ChatterRecords < 2 || Options.ChatterRecords > MaxChatterRecords)
        return "the chattering count must be 2 to " + DecimalText(MaxChatterRecords);
    if (Options.ChatterSeconds < 1 || Options.ChatterSeconds > MaxChatterSeconds)
        return "the chattering seconds must be 1 to " + DecimalText(MaxChatterSeconds);
    return std::nullopt;
}

std::int32_t SecondOfDay(std::string_view TimeText) noexcept {
    if (TimeText.size() < 8 || TimeText[2] != ':' || TimeText[5] != ':')
        return -1;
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
    return Whole > 0 ? 100.0 * static_cast<double>(Part) / static_cast<double>(Whole) : 0.0;
}

double THealth::PerDay() const noexcept {
    return Days > 0 ? static_cast<double>(Total) / static_cast<double>(Days) : 0.0;
}

double THealth::PerHour() const noexcept {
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
    return Codes[std::min<std::size_t>(Codes.size(), 10) - 1].CumulativePercent;
}

THealthTally::THealthTally(const THealthOptions& Options) : State_(std::make_unique<TState>()) {
    State_->Options = Options;
    State_->WindowSeconds = std::int64_t{Options.FloodMinutes} * 60;
    State_->Floods.emplace(State_->WindowSeconds, Options.FloodRecords);
}

THealthTally::THealthTally(THealthTally&&) noexcept = default;
THealthTally& THealthTally::operator=(THealthTally&&) noexcept = default;
THealthTally::~THealthTally() = default;

std::uint32_t THealthTally::AddCode(std::string_view CodeText, std::int32_t Code) {
    TCodeState& State = State_->Codes.emplace_back();
    State.Text.assign(CodeText);
    State.Code = Code;
    return static_cast<std::uint32_t>(State_->Codes.size() - 1);
}

std::size_t THealthTally::CodeCount() const noexcept {
    return State_->Codes.size();
}

void THealthTally::Add(std::uint32_t Code, std::int32_t Day, std::int32_t Second) {
    Count(Code, Day, Second);
    if (Second >= 0) {
        const std::int64_t Time = std::int64_t{Day} * SecondsPerDay + Second;
        Follow(Code, std::span<const std::int64_t>(&Time, 1));
    }
}

void THealthTally::Count(std::uint32_t Code, std::int32_t Day, std::int32_t Second) {
    TState& S = *State_;
    ++S.Total;
    ++S.Codes[Code].Count;
    ++S.Days.At(Day);
    S.FirstDay = std::min(S.FirstDay, Day);
    S.LastDay = std::max(S.LastDay, Day);
    if (Second < 0) {
        ++S.Untimed;
        return;
    }
    const std::int64_t Time = std::int64_t{Day} * SecondsPerDay + Second;
    ++S.TenMinutes.At(FloorDiv(Time, 600));
    S.Floods->Add(Code, Time);
}

void THealthTally::Follow(std::uint32_t Code, std::span<const std::int64_t> Times) {
    TState& S = *State_;
    TCodeState& C = S.Codes[Code];
    for (const std::int64_t Time : Times) {
        if (C.Timed && Time < C.Latest) {
            ++S.OutOfOrder;
            continue;
        }
        if (C.Timed)
            TState::AddGap(C, Time - C.Latest);
        C.Timed = true;
        C.Latest = Time;
        S.Chatter(C, Time);
    }
}

namespace {

std::int64_t MedianGap(const TCodeState& C, bool& Exact) {
    Exact = C.Histogram.empty();
    const auto Rank = static_cast<std::size_t>((C.GapCount - 1) / 2);
    if (Exact) {
        std::vector<std::int64_t> Gaps = C.ExactGaps;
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
    if (Period.FirstDay)
        Health.FirstDay = AnyRecord ? std::min(*Period.FirstDay, FirstRecord) : *Period.FirstDay;
    else
        Health.FirstDay = FirstRecord;
    if (Period.LastDay)
        Health.LastDay = AnyRecord ? std::max(*Period.LastDay, LastRecord) : *Period.LastDay;
    else
        Health.LastDay = LastRecord;
    if (Health.FirstDay > Health.LastDay) {
        Health.FirstDay = 0;
        Health.LastDay = -1;
    }
    Health.Days = std::int64_t{Health.LastDay} - Health.FirstDay + 1;
}

void CountRates(const std::unordered_map<std::int64_t, std::int64_t>& Days,
                const std::unordered_map<std::int64_t, std::int64_t>& TenMinutes, THealth& Health) {
    for (const auto& [Day, Count] : Days)
        Health.HighestDay = std::max(Health.HighestDay, Count);
    std::unordered_map<std::int64_t, std::int64_t> Hours;
    for (const auto& [Key, Count] : TenMinutes) {
        Hours[FloorDiv(Key, 6)] += Count;
        Health.HighestTenMinutes = std::max(Health.HighestTenMinutes, Count);
        Health.TenMinutesAboveAcceptable += Count > AcceptablePerTenMinutes ? 1 : 0;
        Health.TenMinutesAboveManageable += Count > ManageablePerTenMinutes ? 1 : 0;
    }
    for (const auto& [Key, Count] : Hours) {
        Health.HighestHour = std::max(Health.HighestHour, Count);
        Health.HoursAboveAcceptable += Count > AcceptablePerHour ? 1 : 0;
        Health.HoursAboveManageable += Count > ManageablePerHour ? 1 : 0;
    }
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
    CountRates(S.Days.Map(), S.TenMinutes.Map(), Health);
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
        Code.Gaps = C.GapCount;
        if (!C.Histogram.empty())
            TState::FlushGaps(C);
        if (C.GapCount > 0) {
            Code.ShortestGap = C.ShortestGap;
            Code.MedianGap = MedianGap(C, Code.MedianExact);
        }
        Code.Bursts = C.Bursts;
        Code.LargestBurst = C.LargestBurst;
        Code.LastBurst = C.LastBurst;
        Code.KeptBursts = C.Kept;
        if (C.InBurst) {
            ++Code.Bursts;
            Code.LargestBurst = std::max(Code.LargestBurst, C.Open.Records);
            Code.LastBurst = C.Open.Start;
            if (S.Options.KeepBursts)
                Code.KeptBursts.push_back(C.Open);
        }
        Health.ChatteringCodes += Code.Bursts > 0 ? 1 : 0;
    }
    return Health;
}

// The date and time are the second column, and a valid line has five more tabs after it.
std::string_view TimeTextAt(const TErrorList& Errors, std::size_t Index) {
    const char* const Line = Errors.LineStartAt(Index);
    const char* const End = Errors.Bytes().data() + Errors.Bytes().size();
    const auto* First = static_cast<const char*>(std::memchr(Line, '\t', End - Line));
    if (!First)
        return {};
    const auto* Second = static_cast<const char*>(std::memchr(First + 1, '\t', End - First - 1));
    if (!Second)
        return {};
    const std::string_view Column2(First + 1, static_cast<std::size_t>(Second - First - 1));
    return Column2.size() > 11 ? Column2.substr(11) : std::string_view{};
}

THealth BuildHealth(const TErrorList& Errors, const TTrendPeriod& Period,
                    const THealthOptions& Options) {
    THealthTally Tally(Options);
    constexpr std::uint32_t Unseen = std::numeric_limits<std::uint32_t>::max();
    std::vector<std::uint32_t> CodeOf(Errors.GroupCount(), Unseen);
    const TDayWindow Window(Period.Range);
    for (std::size_t C = 0; C < Errors.ChunkCount(); ++C) {
        const std::span<const std::int32_t> Days = Errors.DayChunk(C);
        const std::span<const std::uint32_t> Groups = Errors.GroupChunk(C);
        const std::size_t Base = C << TErrorList::ChunkBits;
        for (std::size_t I = 0; I < Days.size(); ++I) {
            if (!Window.Contains(Days[I]))
                continue;
            const std::size_t Index = Base + I;
            std::uint32_t& Code = CodeOf[Groups[I]];
            if (Code == Unseen)
                Code = Tally.AddCode(Errors.CodeTextAt(Index), Errors.Group(Groups[I]).Code);
            Tally.Add(Code, Days[I], SecondOfDay(TimeTextAt(Errors, Index)));
        }
    }
    return Tally.Finish(Period);
}

} // namespace vok
