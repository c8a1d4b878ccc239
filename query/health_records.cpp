// SPDX-License-Identifier: GPL-3.0-or-later
#include "health_records.h"

#include "decimal.h"

#include "log/pass_stop.h"

#include <algorithm>

namespace vok {

// Turns a flood or a code's kept bursts into half-open time spans, finds the loaded records that
// fall inside them, and words the result for a status line. The spans made here are the input
// RecordsWithin expects: in time order and not overlapping.
THealthSpan FloodSpan(const THealthFlood& Flood) noexcept {
    return {Flood.Start, Flood.End};
}

std::vector<THealthSpan> BurstSpans(const THealthCode& Code) {
    std::vector<THealthSpan> Spans;
    Spans.reserve(Code.KeptBursts.size());
    // Last is the time of a record, not the moment after it, so a second is added: a burst from
    // 100 to 130 becomes 100 up to 131 and keeps its record at 130.
    for (const THealthBurst& Burst : Code.KeptBursts)
        Spans.push_back({Burst.Start, Burst.Last + 1});
    return Spans;
}

std::vector<std::size_t> RecordsWithin(const TErrorList& Errors, std::span<const THealthSpan> Spans,
                                       const std::optional<std::string>& CodeText,
                                       std::size_t Limit, const std::atomic<bool>* Stop) {
    std::vector<std::size_t> Found;
    if (Spans.empty())
        return Found;
    std::optional<std::uint32_t> Group;
    if (CodeText) {
        Group = Errors.FindGroup(*CodeText);
        // An empty Group means no filter below, so a code the list does not have must return here
        // or every code would match.
        if (!Group)
            return Found;
    }
    // The day is at hand for every record, its time only in its line: most records are passed
    // by on their day alone.
    const std::int64_t FirstDay = Spans.front().From / SecondsPerDay;
    // To is excluded: a span ending at 172800, the midnight that opens day 2, has day 1 as its
    // last.
    const std::int64_t LastDay = (Spans.back().To - 1) / SecondsPerDay;
    for (std::size_t Index = 0; Index < Errors.size() && Found.size() < Limit; ++Index) {
        if (Index % TErrorList::ChunkSize == 0)
            ThrowIfStopped(Stop);
        const std::int64_t Day = Errors.DayNumberAt(Index);
        if (Day < FirstDay || Day > LastDay || (Group && Errors.GroupAt(Index) != *Group))
            continue;
        const std::int32_t Second = SecondOfDay(TimeTextAt(Errors, Index));
        if (Second < 0)
            continue;
        const std::int64_t Time = Day * SecondsPerDay + Second;
        // After is the first span starting later than Time, so only the one before it can hold
        // Time. With spans 100-131 and 200-231, a Time of 150 is checked against the first and
        // dropped.
        const auto After =
            std::upper_bound(Spans.begin(), Spans.end(), Time,
                             [](std::int64_t T, const THealthSpan& Span) { return T < Span.From; });
        if (After != Spans.begin() && Time < std::prev(After)->To)
            Found.push_back(Index);
    }
    return Found;
}

std::string FloodRecordsText(const THealthFlood& Flood, std::size_t Shown) {
    return "Flood from " + MomentText(Flood.Start) + " to " + MomentText(Flood.End) + ": " +
           DecimalText(Shown) + " records";
}

std::string BurstRecordsText(const THealthCode& Code, std::size_t Shown) {
    std::string Text = "Err# " + Code.CodeText + " in " + DecimalText(Code.Bursts) + " bursts";
    if (!Code.KeptBursts.empty())
        Text += " (" + MomentText(Code.KeptBursts.front().Start) + " to " +
                MomentText(Code.KeptBursts.back().Last) + ")";
    return Text + ": " + DecimalText(Shown) + " records";
}

} // namespace vok
