// SPDX-License-Identifier: GPL-3.0-or-later
#include "flood_windows.h"

#include "kept_list.h"

#include <algorithm>
#include <limits>

namespace vok::detail {

namespace {

// Groups timed records into fixed windows, finds runs of neighbouring windows that hold more than
// the flood limit, and ranks the codes behind them. A part goes through Reset, Add for each record
// and Close, which sums the runs no other part can alter. Join then takes the closed parts in file
// order, keeps windows near the newest one open, and closes older ones in key order into runs.
// Finish closes what is left and lays those runs over the floods found from the full window
// counts. Each stage compares against the same flood limit and the same day-long span of open
// windows.
std::int64_t FloorDiv(std::int64_t Value, std::int64_t By) noexcept {
    const std::int64_t Quotient = Value / By;
    // Division truncates toward zero, which is one too high for a negative time inside a window:
    // -1 by 600 gives 0, and 0 > -1 makes it -1, while -600 stays -1. By must be positive.
    return Quotient * By > Value ? Quotient - 1 : Quotient;
}

} // namespace

// A zero in Counts_ doubles as "not seen in this run", so a code enters Touched_ on its first
// count. MoveInto has to restore those zeros or the next run would miss the code.
template <typename TEntry, typename TCodeOf>
void TRunCodeCounts::AddAll(std::span<const TEntry> Codes, TCodeOf&& CodeOf) {
    for (const auto& [PartCode, Count] : Codes) {
        const std::uint32_t Code = CodeOf(PartCode);
        if (Code >= Counts_.size())
            Counts_.resize(Code + 1, 0);
        if (Counts_[Code] == 0)
            Touched_.push_back(Code);
        Counts_[Code] += Count;
    }
}

void TRunCodeCounts::Add(std::span<const TCodeCount> Codes) {
    AddAll(Codes, [](std::uint32_t Code) { return Code; });
}

void TRunCodeCounts::Add(std::span<const TPartCodeCount> Codes) {
    AddAll(Codes, [](std::uint32_t Code) { return Code; });
}

void TRunCodeCounts::Add(std::span<const TPartCodeCount> Codes,
                         std::span<const std::uint32_t> CodeOf) {
    // CodeOf is indexed unchecked and needs an entry for every code in Codes.
    AddAll(Codes, [&](std::uint32_t Code) { return CodeOf[Code]; });
}

void TRunCodeCounts::MoveInto(TRunCodes& Codes) {
    constexpr std::int64_t Most = std::numeric_limits<std::uint32_t>::max();
    Codes.reserve(Codes.size() + Touched_.size());
    for (const std::uint32_t Code : Touched_) {
        // A count beyond 32 bits is split: 5000000000 becomes entries of 4294967295 and 705032705
        // for the same code.
        for (std::int64_t Left = Counts_[Code]; Left > 0; Left -= Most)
            Codes.emplace_back(Code, static_cast<std::uint32_t>(std::min(Left, Most)));
        Counts_[Code] = 0;
    }
    Touched_.clear();
}

void TPartFloods::Reset(std::int64_t WindowSeconds, std::int64_t FloodRecords) {
    WindowSeconds_ = WindowSeconds;
    FloodRecords_ = FloodRecords;
    HasFirst_ = false;
    Runs_.clear();
    // With windows of 600 seconds a day spans 144; windows longer than a day would give 0, hence
    // the floor of 1. WindowSeconds must not be zero.
    OpenWindows_ = std::max<std::int64_t>(1, SecondsPerDay / WindowSeconds);
    // A part of a usual log has a few hundred windows; more are not worth keeping.
    if (Windows_.size() > 4096)
        Windows_.resize(4096);
    UsedWindows_ = 0;
    Codes_.clear();
    WindowOf_.clear();
    LastValid_ = false;
    Places_.clear();
    Newest_ = INT64_MIN;
    ClosedBelow_ = INT64_MIN;
    Late_ = 0;
}

void TPartFloods::Add(std::uint32_t Code, std::int64_t Time) {
    // Most records fall in the window of the record before: no division for them.
    if (!LastValid_ || Time < LastStart_ || Time - LastStart_ >= WindowSeconds_) {
        // For windows of 600 seconds, time 1250 gives key 2 and start 1200, and the records that
        // follow from 1200 to 1799 reuse both.
        LastKey_ = FloorDiv(Time, WindowSeconds_);
        LastStart_ = LastKey_ * WindowSeconds_;
        const auto [It, Added] =
            WindowOf_.try_emplace(LastKey_, static_cast<std::uint32_t>(UsedWindows_));
        if (Added) {
            if (UsedWindows_ == Windows_.size())
                Windows_.emplace_back();
            // The slot may be left from an earlier part, so every field is set again. The code
            // list starts empty at the current end of Codes_.
            TPartWindow& Window = Windows_[UsedWindows_++];
            Window.Key = LastKey_;
            Window.Count = 0;
            Window.Kept = 0;
            Window.CodesAt = Codes_.size();
            Window.CodesSize = 0;
            Window.CodesRoom = 0;
            Window.Inside = false;
        }
        Last_ = It->second;
        LastValid_ = true;
    }
    const std::int64_t Key = LastKey_;
    if (!HasFirst_) {
        HasFirst_ = true;
        FirstKey_ = Key;
    }
    TPartWindow& Window = Windows_[Last_];
    // Late records count here too; Kept and the code list leave them out.
    ++Window.Count;
    if (Key < ClosedBelow_) {
        ++Late_;
        return;
    }
    ++Window.Kept;
    if (Code >= Places_.size())
        Places_.resize(Code + 1);
    TCodePlace& Place = Places_[Code];
    // Slot is an offset within the window's list, so it stays right when AddCode moves the list.
    if (Key == Place.Window) {
        ++Codes_[Window.CodesAt + Place.Slot].second;
    } else if (Key > Place.Window) {
        // The code's first record in a window later than any before: not in the list yet.
        Place = {Key, static_cast<std::uint32_t>(Window.CodesSize)};
        AddCode(Window, Code);
    } else {
        // The code was last counted in a later window, so its place says nothing about this one
        // and the list is searched. Place keeps the later window. AddCode may reallocate Codes_,
        // so List and It are not used after it.
        const auto List =
            std::span<TPartCodeCount>(Codes_).subspan(Window.CodesAt, Window.CodesSize);
        const auto It = std::find_if(List.begin(), List.end(),
                                     [&](const auto& Entry) { return Entry.first == Code; });
        if (It != List.end())
            ++It->second;
        else
            AddCode(Window, Code);
    }
    if (Key > Newest_) {
        Newest_ = Key;
        // With newest window 200 and 144 open windows, window 56 is still counted and 55 is late.
        // The bound rises only after the record that moved it is counted.
        ClosedBelow_ = std::max(ClosedBelow_, Key - OpenWindows_);
    }
}

// A list grows in place at the end of Codes_ or within its own room, and otherwise moves to the
// end. A list of 5 hemmed in by another moves with room for 10; its old entries stay unused until
// Reset.
void TPartFloods::AddCode(TPartWindow& Window, std::uint32_t Code) {
    const std::size_t End = Window.CodesAt + Window.CodesSize;
    if (End == Codes_.size()) {
        AppendKept(Codes_, Code, 1u);
    } else if (Window.CodesSize < Window.CodesRoom) {
        Codes_[End] = {Code, 1};
    } else {
        const std::size_t At = Codes_.size();
        Window.CodesRoom = std::max<std::size_t>(4, 2 * Window.CodesSize);
        ReserveKept(Codes_, At + Window.CodesRoom);
        Codes_.resize(At + Window.CodesRoom);
        std::copy_n(Codes_.begin() + static_cast<std::ptrdiff_t>(Window.CodesAt), Window.CodesSize,
                    Codes_.begin() + static_cast<std::ptrdiff_t>(At));
        Window.CodesAt = At;
        Codes_[At + Window.CodesSize] = {Code, 1};
    }
    ++Window.CodesSize;
    // An append at the end grows the size past the room; raising the room with it keeps size at or
    // below room.
    Window.CodesRoom = std::max(Window.CodesRoom, Window.CodesSize);
}

void TPartFloods::Close() {
    if (!HasFirst_)
        return;
    const std::int64_t InsideEnd = Newest_ - OpenWindows_; // closed within the part below it
    Order_.clear();
    for (std::uint32_t K = 0; K < UsedWindows_; ++K) {
        TPartWindow& Window = Windows_[K];
        // Both bounds are strict: the first window may be shared with the part before, and windows
        // from InsideEnd on may still take records from the next part. With first window 100,
        // newest 300 and 144 open, 101 to 155 are inside.
        Window.Inside = Window.Key > FirstKey_ && Window.Key < InsideEnd;
        if (Window.Inside)
            Order_.push_back(K);
    }
    // Windows_ is in order of first arrival, while runs need neighbours by key.
    std::sort(Order_.begin(), Order_.end(),
              [&](std::uint32_t A, std::uint32_t B) { return Windows_[A].Key < Windows_[B].Key; });
    const auto EndRun = [&] { RunCodes_.MoveInto(Runs_.back().Codes); };
    bool InRun = false;
    for (const std::uint32_t K : Order_) {
        const TPartWindow& Window = Windows_[K];
        // Kept is compared, not Count, to match how TFloodWindows::Close judges a window. Flood
        // windows 5, 6 and 8 give the runs 5 to 6 and 8, since a missing key breaks a run as a
        // quiet window does.
        if (Window.Kept <= FloodRecords_ || (InRun && Window.Key != Runs_.back().Last + 1)) {
            if (InRun)
                EndRun();
            InRun = false;
        }
        if (Window.Kept <= FloodRecords_)
            continue;
        if (!InRun) {
            InRun = true;
            Runs_.push_back(TPartRun{Window.Key, Window.Key, {}});
        }
        Runs_.back().Last = Window.Key;
        RunCodes_.Add(CodesOf(Window));
    }
    if (InRun)
        EndRun();
}

TFloodWindows::TFloodWindows(std::int64_t WindowSeconds, std::int64_t FloodRecords)
    : WindowSeconds_(WindowSeconds), FloodRecords_(FloodRecords),
      OpenWindows_(std::max<std::int64_t>(1, SecondsPerDay / WindowSeconds)) {}

// Needs parts in file order, each after its Close. Lateness is judged against the bound left by
// earlier parts, so the bound moves only once all the part's windows are taken.
void TFloodWindows::Join(const TPartFloods& Part, std::span<const std::uint32_t> CodeOf) {
    Late_ += Part.Late();
    // The windows inside the part close as the part has them when no record before the part
    // came after its first window.
    const bool Summed = Part.HasFirst() && Newest_ <= Part.FirstKey();
    for (const TPartWindow& Window : Part.Windows()) {
        Counts_.At(Window.Key) += Window.Count;
        if (Window.Kept == 0 || (Summed && Window.Inside))
            continue;
        if (Window.Key < ClosedBelow_) {
            // Closed by the parts before: what the part kept comes too late for its codes.
            Late_ += Window.Kept;
            continue;
        }
        Open(Window, Part.CodesOf(Window), CodeOf);
    }
    if (Summed && !Part.Runs().empty()) {
        // The open windows lie at or before the part's first window, the runs after it.
        CloseBelow(Part.FirstKey() + 1);
        for (const TPartRun& Run : Part.Runs()) {
            if (InRun_ && Run.First != Run_.Last + 1)
                EndRun();
            if (!InRun_) {
                InRun_ = true;
                Run_.First = Run.First;
            }
            Run_.Last = Run.Last;
            RunCodes_.Add(Run.Codes, CodeOf);
        }
    }
    if (Part.Newest() > Newest_) {
        Newest_ = Part.Newest();
        if (Newest_ - OpenWindows_ > ClosedBelow_)
            CloseBelow(Newest_ - OpenWindows_);
    }
}

void TFloodWindows::Open(const TPartWindow& Window, std::span<const TPartCodeCount> Codes,
                         std::span<const std::uint32_t> CodeOf) {
    auto [It, Added] = Open_.try_emplace(Window.Key);
    TOpen& Open = It->second;
    if (Added && !Spare_.empty()) {
        Open.Codes = std::move(Spare_.back());
        Spare_.pop_back();
    }
    Open.Kept += Window.Kept;
    if (Open.Codes.empty()) {
        // A list with no codes yet needs no merging, only the change to the joined numbering.
        for (const auto& [Code, Count] : Codes)
            Open.Codes.emplace_back(CodeOf[Code], Count);
        return;
    }
    // A window that straddles two parts: its codes are added to those it has.
    for (std::size_t K = 0; K < Open.Codes.size(); ++K) {
        const std::uint32_t Code = Open.Codes[K].first;
        if (Code >= SlotOf_.size())
            SlotOf_.resize(Code + 1, 0);
        // Slots are stored plus one so that 0 can mean the code is not in the list.
        SlotOf_[Code] = static_cast<std::uint32_t>(K + 1);
    }
    for (const auto& [PartCode, Count] : Codes) {
        const std::uint32_t Code = CodeOf[PartCode];
        if (Code < SlotOf_.size() && SlotOf_[Code] != 0) {
            Open.Codes[SlotOf_[Code] - 1].second += Count;
        } else {
            Open.Codes.emplace_back(Code, Count);
            if (Code >= SlotOf_.size())
                SlotOf_.resize(Code + 1, 0);
            SlotOf_[Code] = static_cast<std::uint32_t>(Open.Codes.size());
        }
    }
    // Only the slots used are cleared, so the table is all zero for the next merge without a pass
    // over every code.
    for (const auto& Entry : Open.Codes)
        SlotOf_[Entry.first] = 0;
}

void TFloodWindows::CloseBelow(std::int64_t Key) {
    ClosedBelow_ = Key;
    // The map yields the lowest key first, and Close relies on that order to see neighbouring
    // windows in turn.
    while (!Open_.empty() && Open_.begin()->first < Key) {
        const auto First = Open_.begin();
        Close(First->first, First->second);
        // Emptied before reuse, because Open takes an empty list as one that needs no merge.
        First->second.Codes.clear();
        Spare_.push_back(std::move(First->second.Codes));
        Open_.erase(First);
    }
}

void TFloodWindows::Close(std::int64_t Key, const TOpen& Window) {
    // Its records while it was open: those that came later are late and count only in Counts_.
    if (Window.Kept <= FloodRecords_) {
        EndRun();
        return;
    }
    if (InRun_ && Key != Run_.Last + 1)
        EndRun();
    if (!InRun_) {
        InRun_ = true;
        Run_.First = Key;
    }
    Run_.Last = Key;
    RunCodes_.Add(Window.Codes);
}

void TFloodWindows::EndRun() {
    if (!InRun_)
        return;
    InRun_ = false;
    RunCodes_.MoveInto(Run_.Codes);
    Runs_.push_back(std::move(Run_));
    Run_ = TRun{};
}

std::vector<THealthFlood> TFloodWindows::Finish(const std::vector<std::string_view>& Texts) {
    CloseBelow(INT64_MAX);
    EndRun();
    // A window closed as a flood is one at the end too (a late record only adds), so every run
    // closed lies within one run of the final flood windows.
    std::vector<std::int64_t> PerCode(Texts.size(), 0);
    std::vector<std::uint32_t> Touched;
    std::vector<THealthFlood> Floods;
    std::size_t NextRun = 0;
    bool InFlood = false;
    std::int64_t First = 0; // the flood's first and last window
    std::int64_t Last = 0;
    std::int64_t Records = 0;
    const auto EndFlood = [&] {
        THealthFlood Flood;
        Flood.Start = First * WindowSeconds_;
        // The end is exclusive: windows 3 to 4 of 600 seconds run from 1800 to 3000.
        Flood.End = (Last + 1) * WindowSeconds_;
        Flood.Windows = Last - First + 1;
        Flood.Records = Records;
        while (NextRun < Runs_.size() && Runs_[NextRun].First < First)
            ++NextRun;
        Touched.clear();
        // One flood can span several runs. If window 12 closed at the limit and a late record then
        // lifted it over, runs 10 to 11 and 13 to 14 both belong to the flood 10 to 14.
        for (; NextRun < Runs_.size() && Runs_[NextRun].Last <= Last; ++NextRun) {
            for (const auto& [Code, Count] : Runs_[NextRun].Codes) {
                if (PerCode[Code] == 0)
                    Touched.push_back(Code);
                PerCode[Code] += Count;
            }
        }
        // Only the first three are wanted; the order is total, so they are the same as a full
        // sort would give.
        const auto Shown = Touched.begin() + std::min<std::ptrdiff_t>(3, std::ssize(Touched));
        std::partial_sort(Touched.begin(), Shown, Touched.end(),
                          [&](std::uint32_t A, std::uint32_t B) {
                              // Ties go to the lower code number: counts of 5 for codes 7 and 2
                              // and 8 for code 9 rank as 9, 2, 7.
                              return PerCode[A] != PerCode[B] ? PerCode[A] > PerCode[B] : A < B;
                          });
        for (std::size_t K = 0; K < Touched.size() && K < 3; ++K)
            Flood.TopCodes.emplace_back(std::string(Texts[Touched[K]]), PerCode[Touched[K]]);
        for (const std::uint32_t Code : Touched)
            PerCode[Code] = 0;
        Floods.push_back(std::move(Flood));
    };
    // The windows come in order: a flood is a run of flood windows next to one another.
    Counts_.ForEach([&](std::int64_t Key, std::int64_t Count) {
        if (Count <= FloodRecords_)
            return;
        ++FloodWindows_;
        // EndFlood reads First, Last and Records, so it runs before they are set for the new
        // flood.
        if (InFlood && Key != Last + 1)
            EndFlood();
        if (!InFlood || Key != Last + 1) {
            InFlood = true;
            First = Key;
            Records = 0;
        }
        Last = Key;
        Records += Count;
    });
    // No later window follows to end the last flood.
    if (InFlood)
        EndFlood();
    return Floods;
}

} // namespace vok::detail
