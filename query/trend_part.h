// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The trend's tally of one part of a file, and a set's trend tally in its steps (a part joined
// into its file, a file joined into the set), so that one reading can fill it beside other
// tallies.

#include "day_window.h"
#include "streamed_trend.h"
#include "trend.h"

#include "log/code_groups.h"
#include "log/error_record.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace vok::detail {

// What the records of one part of a file come to for the trend: its own groups, those of the
// period's and of the previous period's records; views into the part's bytes.
struct TTrendPart {
    TCodeGroupIndex Index;
    TTrendTally Tally;
    TDayWindow Window{TDateRange{0, 0}};
    TDayWindow Before{TDateRange{0, 0}};
    bool HasBefore = false;

    void Reset(const TDateRange& Range, const std::optional<TDateRange>& Previous) {
        Index.Reset();
        Tally = TTrendTally{};
        Window = TDayWindow(Range);
        HasBefore = Previous.has_value();
        if (Previous)
            Before = TDayWindow(*Previous);
    }

    // After the part's last record, still in parallel with other parts: the join, which takes
    // the parts one at a time, then finds the tally settled.
    void Parsed() { Tally.Settle(); }

    bool Record(std::string_view, const TErrorRec& Rec) {
        const std::int32_t Day = Rec.DayNumber;
        if (Day < Tally.LogFirst)
            Tally.LogFirst = Day;
        const bool In = Window.Contains(Day);
        if (!In && !(HasBefore && Before.Contains(Day)))
            return true;
        bool Added = false;
        const std::uint32_t G = Index.FindOrAddRecordCode(Rec.CodeText, Added);
        if (Added)
            Tally.AddGroups(1);
        if (In)
            Tally.AddDay(G, Day);
        else
            ++Tally.Previous[G];
        return true;
    }
};

// A set's trend tally as its files' parts come, in the order StreamLogSet hands them over; the
// groups numbered as Result's, which it fills.
class TSetTrendTally {
public:
    // Result gets a tally per machine when PerMachine.
    TSetTrendTally(const TTrendPeriod& Period, bool PerMachine, std::size_t Machines,
                   TSetTrend& Result);

    // Readies a part object for a part's records.
    void Begin(TTrendPart& Part) const;
    // Joins the next part of the file being read into what the file comes to so far.
    void Commit(TTrendPart& Part);
    // The file's parts are all committed: what they came to joins the set's, and its machine's,
    // only when Read (the file having proved valid), and is forgotten.
    void FileDone(std::uint32_t Machine, bool Read);

private:
    TDateRange Range_;
    std::optional<TDateRange> Previous_;
    bool PerMachine_;
    TSetTrend& Result_;
    TTrendTally File_; // the file being read, kept apart until it proves valid
    std::vector<std::uint32_t> GroupOf_;
    std::vector<std::uint32_t> Same_;
};

} // namespace vok::detail
