// SPDX-License-Identifier: GPL-3.0-or-later
#include "flood_windows.h"

#include <algorithm>

namespace vok::detail {

namespace {

// Counts records in windows of fixed length, keyed by their time divided by the length and rounded
// down, and joins neighbouring windows with too many records into floods. Add counts a record and,
// as newer windows appear, has CloseBelow close old ones in key order. Close gathers the codes of
// consecutive flood windows into a run, which EndRun stores. Finish closes what is left, then
// finds the floods from the final counts and takes their leading codes from the stored runs.
std::int64_t FloorDiv(std::int64_t Value, std::int64_t By) noexcept {
    const std::int64_t Quotient = Value / By;
    return Quotient * By > Value ? Quotient - 1 : Quotient;
}

} // namespace

// Ten-minute windows give 86400 / 600 = 144 open windows; a window longer than a day gives 0,
// raised to 1.
TFloodWindows::TFloodWindows(std::int64_t WindowSeconds, std::int64_t FloodRecords)
    : WindowSeconds_(WindowSeconds), FloodRecords_(FloodRecords),
      OpenWindows_(std::max<std::int64_t>(1, SecondsPerDay / WindowSeconds)) {}

void TFloodWindows::Add(std::uint32_t Code, std::int64_t Time) {
    // Most records fall in the window of the record before: no division for them.
    if (!LastCount_ || Time < LastStart_ || Time - LastStart_ >= WindowSeconds_) {
        LastKey_ = FloorDiv(Time, WindowSeconds_);
        LastStart_ = LastKey_ * WindowSeconds_;
        LastCount_ = &Counts_[LastKey_]; // elements of an unordered_map stay in place
    }
    const std::int64_t Key = LastKey_;
    ++*LastCount_;
    // The count above already includes the late record, so it can still make its window a flood.
    // Returning here keeps the closed window from being opened a second time.
    if (Key < ClosedBelow_) {
        ++Late_;
        return;
    }
    if (!LastOpen_ || Key != LastOpenKey_) {
        auto [It, Added] = Open_.try_emplace(Key);
        // A spare list is empty but normally keeps its memory, which saves allocations.
        if (Added && !Spare_.empty()) {
            It->second = std::move(Spare_.back());
            Spare_.pop_back();
        }
        LastOpen_ = &It->second;
        LastOpenKey_ = Key;
    }
    if (Code >= Places_.size())
        Places_.resize(Code + 1);
    TCodePlace& Place = Places_[Code];
    TCodeCounts& List = *LastOpen_;
    // The slot still holds: an open window's list only grows at its end.
    if (Key == Place.Window) {
        ++List[Place.Slot].second;
    } else if (Key > Place.Window) {
        // The code's first record in a window later than any before: not in the list yet.
        Place = {Key, static_cast<std::uint32_t>(List.size())};
        List.emplace_back(Code, 1);
    } else {
        // The code has moved on to a later window, so its place says nothing about this one and
        // the list is searched. The place stays with the later window.
        const auto It = std::find_if(List.begin(), List.end(),
                                     [&](const auto& Entry) { return Entry.first == Code; });
        if (It != List.end())
            ++It->second;
        else
            List.emplace_back(Code, 1);
    }
    if (Key > Newest_) {
        Newest_ = Key;
        // With 144 open windows and newest key 1000, windows below 856 close. The bound only
        // rises, so Close sees its keys in ascending order.
        if (Key - OpenWindows_ > ClosedBelow_)
            CloseBelow(Key - OpenWindows_);
    }
}

void TFloodWindows::CloseBelow(std::int64_t Key) {
    ClosedBelow_ = Key;
    while (!Open_.empty() && Open_.begin()->first < Key) {
        const auto First = Open_.begin();
        Close(First->first, First->second);
        First->second.clear();
        Spare_.push_back(std::move(First->second));
        // The erase below destroys this list, so a pointer to it must be dropped first.
        if (LastOpen_ == &First->second)
            LastOpen_ = nullptr;
        Open_.erase(First);
    }
}

void TFloodWindows::Close(std::int64_t Key, const TCodeCounts& Codes) {
    // A flood needs more than FloodRecords_ records; exactly that many ends the run.
    if (Counts_.at(Key) <= FloodRecords_) {
        EndRun();
        return;
    }
    // A window without records is never opened, so a quiet stretch shows only as a jump in the
    // keys, such as from 7 to 9.
    if (InRun_ && Key != Run_.Last + 1)
        EndRun();
    if (!InRun_) {
        InRun_ = true;
        Run_.First = Key;
    }
    Run_.Last = Key;
    for (const auto& [Code, Count] : Codes) {
        if (Code >= RunCounts_.size())
            RunCounts_.resize(Code + 1, 0);
        if (RunCounts_[Code] == 0)
            RunTouched_.push_back(Code);
        RunCounts_[Code] += Count;
    }
}

void TFloodWindows::EndRun() {
    if (!InRun_)
        return;
    InRun_ = false;
    // Resetting just the codes the run touched spares a pass over the whole table.
    for (const std::uint32_t Code : RunTouched_) {
        Run_.Codes.emplace_back(Code, RunCounts_[Code]);
        RunCounts_[Code] = 0;
    }
    RunTouched_.clear();
    Runs_.push_back(std::move(Run_));
    Run_ = TRun{};
}

std::vector<THealthFlood> TFloodWindows::Finish(const std::vector<std::string_view>& Texts) {
    // Closes all windows, so the last run is complete before it is stored.
    CloseBelow(INT64_MAX);
    EndRun();
    std::vector<std::int64_t> Flooded;
    for (const auto& [Key, Count] : Counts_)
        if (Count > FloodRecords_)
            Flooded.push_back(Key);
    // The map has no order, and the joining below needs ascending keys.
    std::sort(Flooded.begin(), Flooded.end());
    FloodWindows_ = static_cast<std::int64_t>(Flooded.size());

    // A window closed as a flood is one at the end too (a late record only adds), so every run
    // closed lies within one run of the final flood windows.
    std::vector<std::int64_t> PerCode(Texts.size(), 0);
    std::vector<std::uint32_t> Touched;
    std::vector<THealthFlood> Floods;
    std::size_t NextRun = 0;
    for (std::size_t First = 0; First < Flooded.size();) {
        std::size_t End = First + 1;
        while (End < Flooded.size() && Flooded[End] == Flooded[End - 1] + 1)
            ++End;
        THealthFlood Flood;
        Flood.Start = Flooded[First] * WindowSeconds_;
        // The end is exclusive: keys 5 and 6 of 600 seconds give 3000 to 4200.
        Flood.End = (Flooded[End - 1] + 1) * WindowSeconds_;
        Flood.Windows = static_cast<std::int64_t>(End - First);
        for (std::size_t K = First; K < End; ++K)
            Flood.Records += Counts_.at(Flooded[K]);
        while (NextRun < Runs_.size() && Runs_[NextRun].First < Flooded[First])
            ++NextRun;
        Touched.clear();
        // A flood can hold several runs: if 5 and 7 closed as floods and late records lifted 6
        // afterwards, all three windows form one flood with two runs.
        for (; NextRun < Runs_.size() && Runs_[NextRun].Last <= Flooded[End - 1]; ++NextRun) {
            for (const auto& [Code, Count] : Runs_[NextRun].Codes) {
                if (PerCode[Code] == 0)
                    Touched.push_back(Code);
                PerCode[Code] += Count;
            }
        }
        std::sort(Touched.begin(), Touched.end(), [&](std::uint32_t A, std::uint32_t B) {
            // Equal counts go by the lower code number, which keeps the order fixed.
            return PerCode[A] != PerCode[B] ? PerCode[A] > PerCode[B] : A < B;
        });
        for (std::size_t K = 0; K < Touched.size() && K < 3; ++K)
            Flood.TopCodes.emplace_back(std::string(Texts[Touched[K]]), PerCode[Touched[K]]);
        // The table is shared by all floods and must be zero again for the next.
        for (const std::uint32_t Code : Touched)
            PerCode[Code] = 0;
        Floods.push_back(std::move(Flood));
        First = End;
    }
    return Floods;
}

} // namespace vok::detail
