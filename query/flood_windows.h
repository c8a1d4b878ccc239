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

#include "health.h"

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vok::detail {

class TFloodWindows {
public:
    TFloodWindows(std::int64_t WindowSeconds, std::int64_t FloodRecords);

    // One timed record.
    void Add(std::uint32_t Code, std::int64_t Time);

    // The floods in time order, their codes named by Texts; once, after the last record.
    std::vector<THealthFlood> Finish(const std::vector<std::string_view>& Texts);
    std::int64_t FloodWindows() const noexcept { return FloodWindows_; }
    std::int64_t Late() const noexcept { return Late_; }

private:
    using TCodeCounts = std::vector<std::pair<std::uint32_t, std::int64_t>>;
    struct TRun {
        std::int64_t First = 0; // window keys
        std::int64_t Last = 0;
        TCodeCounts Codes;
    };
    struct TCodePlace {
        std::int64_t Window = INT64_MIN; // the latest window the code was counted in
        std::uint32_t Slot = 0;          // its place in that window's list
    };

    void CloseBelow(std::int64_t Key);
    void Close(std::int64_t Key, const TCodeCounts& Codes);
    void EndRun();

    std::int64_t WindowSeconds_;
    std::int64_t FloodRecords_;
    std::int64_t OpenWindows_; // windows a day long, at least one
    std::unordered_map<std::int64_t, std::int64_t> Counts_;
    std::int64_t* LastCount_ = nullptr; // the count of window LastKey_
    std::int64_t LastKey_ = 0;
    std::int64_t LastStart_ = 0; // the first second of window LastKey_
    std::map<std::int64_t, TCodeCounts> Open_;
    TCodeCounts* LastOpen_ = nullptr; // the list of window LastOpenKey_
    std::int64_t LastOpenKey_ = 0;
    std::vector<TCodePlace> Places_; // by code
    std::int64_t Newest_ = INT64_MIN;
    std::int64_t ClosedBelow_ = INT64_MIN; // windows before it are closed
    std::vector<TCodeCounts> Spare_;       // lists of closed windows, for reuse

    bool InRun_ = false;
    TRun Run_;
    std::vector<std::int64_t> RunCounts_; // by code, for the run being closed
    std::vector<std::uint32_t> RunTouched_;
    std::vector<TRun> Runs_;

    std::int64_t FloodWindows_ = 0;
    std::int64_t Late_ = 0;
};

} // namespace vok::detail
