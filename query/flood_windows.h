// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The floods of a period and the codes that made them, counted as the records come, in memory
// bounded by the period's windows and not by its records.
//
// Every window keeps its count to the end, so which windows are floods does not depend on the
// order of the records. Which codes a flood holds is counted per window only while the window is
// open: a window closes once a record a day (or one window, when longer) after its end has come,
// and a flood window's codes then go to its run of flood windows. A log written in time order
// closes each window after its last record and the codes are exact; a record that comes for a
// window already closed is "late": it counts in its window, but not among the flood's codes.
//
// The records come a part at a time: each part counts its windows on its own thread, and the
// join adds them in file order. A record is late when its window lies more than a day before the
// newest window of the records before it; within a part that is the newest of the parts before
// or of the part's own records before it, so a record late within its part is late, and one that
// is not is late exactly when its window lies a day before the parts before.

#include "health.h"
#include "key_counts.h"

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vok::detail {

using TCodeCount = std::pair<std::uint32_t, std::int64_t>;
using TCodeCounts = std::vector<TCodeCount>;
// Within one part, whose records are far fewer than 2^32.
using TPartCodeCount = std::pair<std::uint32_t, std::uint32_t>;
// The codes of a closed run, kept to the end: in 32 bits, a larger count as several entries of
// its code, which the readers sum.
using TRunCodes = std::vector<TPartCodeCount>;

// The records of a flood's windows summed by code, for the run being closed: a count per code
// and the codes touched, so that a run costs the codes it saw, not every code.
class TRunCodeCounts {
public:
    void Add(std::span<const TCodeCount> Codes);
    void Add(std::span<const TPartCodeCount> Codes);
    // The same for codes numbered by a part, CodeOf giving their numbers here.
    void Add(std::span<const TPartCodeCount> Codes, std::span<const std::uint32_t> CodeOf);
    // Appends the run's counts to Codes and starts the next run.
    void MoveInto(TRunCodes& Codes);

private:
    template <typename TEntry, typename TCodeOf>
    void AddAll(std::span<const TEntry> Codes, TCodeOf&& CodeOf);

    std::vector<std::int64_t> Counts_; // by code
    std::vector<std::uint32_t> Touched_;
};

// One window as a part of the records saw it: all its records, those not late within the part,
// and the codes of those (in the part's list of codes, TPartFloods::CodesOf).
struct TPartWindow {
    std::int64_t Key = 0;
    std::int64_t Count = 0;
    std::int64_t Kept = 0;
    std::size_t CodesAt = 0;
    std::size_t CodesSize = 0;
    std::size_t CodesRoom = 0; // before the list must move
    bool Inside = false;       // closed within the part, after its first window (see TPartFloods)
};

// Flood windows of a part next to one another, their codes summed.
struct TPartRun {
    std::int64_t First = 0;
    std::int64_t Last = 0;
    TRunCodes Codes;
};

// The windows of one part's records, counted on the part's thread. A record is late within the
// part as it would be were the part the whole period; the join makes it late for the records
// before the part too.
//
// Most windows of a log in time order lie wholly inside one part: after the window of the part's
// first record, and more than a day before its newest window, so that no record of a later part
// can count in them but as late. When the parts before end no later than that first window,
// those windows close as the part alone has them, and their floods are summed on the part's
// thread: the join takes a run of them at once. Their windows are kept one by one too, for parts
// that come in another order.
class TPartFloods {
public:
    void Reset(std::int64_t WindowSeconds, std::int64_t FloodRecords);
    void Add(std::uint32_t Code, std::int64_t Time);
    // After the part's last record.
    void Close();

    bool HasFirst() const noexcept { return HasFirst_; }
    std::int64_t FirstKey() const noexcept { return FirstKey_; }
    const std::vector<TPartRun>& Runs() const noexcept { return Runs_; }

    std::span<const TPartWindow> Windows() const noexcept {
        return std::span<const TPartWindow>(Windows_).first(UsedWindows_);
    }
    std::span<const TPartCodeCount> CodesOf(const TPartWindow& Window) const noexcept {
        return std::span<const TPartCodeCount>(Codes_).subspan(Window.CodesAt, Window.CodesSize);
    }
    std::int64_t Newest() const noexcept { return Newest_; }
    std::int64_t Late() const noexcept { return Late_; }

private:
    struct TCodePlace {
        std::int64_t Window = INT64_MIN; // the latest window the code was counted in
        std::uint32_t Slot = 0;          // its place in that window's list
    };

    std::int64_t WindowSeconds_ = 600;
    std::int64_t FloodRecords_ = 10;
    std::int64_t OpenWindows_ = 144;
    bool HasFirst_ = false;
    std::int64_t FirstKey_ = 0; // the window of the part's first timed record
    std::vector<TPartRun> Runs_;
    std::vector<std::uint32_t> Order_; // windows by key, for Close
    TRunCodeCounts RunCodes_;          // the run being summed
    void AddCode(TPartWindow& Window, std::uint32_t Code);

    std::vector<TPartWindow> Windows_; // the first UsedWindows_; the others keep their memory
    std::size_t UsedWindows_ = 0;
    // The codes of every window, one list after another: windows fill one after another in a
    // log in time order, so the list being filled is nearly always the last one and grows in
    // place; one that must grow elsewhere moves to the end with room to spare.
    std::vector<TPartCodeCount> Codes_;
    std::unordered_map<std::int64_t, std::uint32_t> WindowOf_;
    std::uint32_t Last_ = 0; // the window of LastKey_, when LastValid_
    bool LastValid_ = false;
    std::int64_t LastKey_ = 0;
    std::int64_t LastStart_ = 0;
    std::vector<TCodePlace> Places_; // by code
    std::int64_t Newest_ = INT64_MIN;
    std::int64_t ClosedBelow_ = INT64_MIN;
    std::int64_t Late_ = 0;
};

class TFloodWindows {
public:
    TFloodWindows(std::int64_t WindowSeconds, std::int64_t FloodRecords);

    // The windows of the next part, its codes numbered by CodeOf.
    void Join(const TPartFloods& Part, std::span<const std::uint32_t> CodeOf);

    // The floods in time order, their codes named by Texts; once, after the last record.
    std::vector<THealthFlood> Finish(const std::vector<std::string_view>& Texts);
    std::int64_t FloodWindows() const noexcept { return FloodWindows_; }
    std::int64_t Late() const noexcept { return Late_; }

private:
    struct TRun {
        std::int64_t First = 0; // window keys
        std::int64_t Last = 0;
        TRunCodes Codes;
    };
    // An open window: its records counted while open, and their codes.
    struct TOpen {
        std::int64_t Kept = 0;
        TCodeCounts Codes;
    };

    void Open(const TPartWindow& Window, std::span<const TPartCodeCount> Codes,
              std::span<const std::uint32_t> CodeOf);
    void CloseBelow(std::int64_t Key);
    void Close(std::int64_t Key, const TOpen& Window);
    void EndRun();

    std::int64_t WindowSeconds_;
    std::int64_t FloodRecords_;
    std::int64_t OpenWindows_; // windows a day long, at least one
    TKeyCounts Counts_;
    std::map<std::int64_t, TOpen> Open_;
    std::int64_t Newest_ = INT64_MIN;
    std::int64_t ClosedBelow_ = INT64_MIN; // windows before it are closed
    std::vector<TCodeCounts> Spare_;       // lists of closed windows, for reuse
    std::vector<std::uint32_t> SlotOf_;    // by code: its place in a list being joined, plus one

    // The run being closed: windows closed one by one and runs summed by the parts go on in it
    // while they are next to it, so that a long flood is held once and not once a part.
    bool InRun_ = false;
    TRun Run_;
    TRunCodeCounts RunCodes_;
    std::vector<TRun> Runs_;

    std::int64_t FloodWindows_ = 0;
    std::int64_t Late_ = 0;
};

} // namespace vok::detail
