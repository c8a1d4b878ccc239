// SPDX-License-Identifier: GPL-3.0-or-later
#include "set_summary.h"

#include "set_summary_tally.h"

#include "log/code_groups.h"
#include "log/file_stream.h"
#include "log/ranking.h"

#include <algorithm>
#include <deque>
#include <limits>
#include <map>
#include <memory>
#include <numeric>

namespace vok {

namespace {

using detail::TimeBefore;
using detail::TTimeView;
using TPart = detail::TSetSummaryPart;

// One group's records of one machine.
struct TMachineEntry {
    static constexpr std::uint32_t None = 0xFFFFFFFFu;
    std::uint32_t Machine = 0;
    std::int32_t FirstDay = 0;
    std::int64_t Count = 0;
    TSetPlace Last;
    std::string Source;
    std::string Description;
    std::uint32_t Group = 0; // in the set's tally
};

// Every group's machine entries in the order they come, in blocks that never move: a file of a
// machine new to the set writes its groups' entries one after another, where a list per group
// would write each into memory of its own, far from the others.
class TMachineEntries {
public:
    std::uint32_t Add() {
        if (Size_ % BlockSize == 0)
            Blocks_.push_back(std::make_unique<TMachineEntry[]>(BlockSize));
        return Size_++;
    }
    TMachineEntry& operator[](std::uint32_t Entry) noexcept {
        return Blocks_[Entry / BlockSize][Entry % BlockSize];
    }
    std::uint32_t size() const noexcept { return Size_; }

private:
    static constexpr std::uint32_t BlockSize = 512;
    std::vector<std::unique_ptr<TMachineEntry[]>> Blocks_;
    std::uint32_t Size_ = 0;
};

// A group over the whole set, and per machine.
struct TSetGroup {
    std::string CodeText;
    std::int32_t Code = 0;
    std::int64_t Count = 0;
    TSetPlace First;
    TSetPlace Last;
    std::string Source;
    std::string Description;
    std::uint32_t LastMachine = TMachineEntry::None; // the entry of the latest machine
    std::uint32_t Machines = 0;
};

// What one file comes to, the same as a set of one file.
struct TTally {
    detail::TCodeGroupIndex Index;
    std::deque<std::string> Texts;
    std::vector<TSetGroup> Groups;
    std::int64_t Total = 0;
    TSetPlace First;
    std::string FirstDate;
    TSetPlace Last;
    std::string LastDate;
    TMachineEntries Entries; // of the groups of a set

    TSetGroup& GroupOf(std::string_view CodeText, bool& Added) {
        return Groups[GroupNumberOf(CodeText, Added)];
    }
    std::uint32_t GroupNumberOf(std::string_view CodeText, bool& Added) {
        const std::uint32_t G = Index.FindOrAdd(CodeText, Added);
        if (Added) {
            Index.SetText(G, Texts.emplace_back(CodeText));
            Groups.emplace_back();
        }
        return G;
    }
};

TSetPlace PlaceOf(const TTimeView& Time, std::uint32_t File, std::int64_t Line) {
    return TSetPlace{Time.Day, std::string(Time.Time), File, Line};
}

// Joins a part of a file into the file's tally, parts coming in file order: a part's record
// comes after every record already joined.
void JoinPart(TTally& Tally, TPart& Part, std::uint32_t File) {
    if (Part.Total == 0)
        return;
    const std::int64_t Base = Tally.Total;
    const TPart::TGroup* First = &Part.Groups[Part.FirstGroup];
    const TPart::TGroup* Last = &Part.Groups[Part.LastGroup];
    if (Tally.Total == 0 || TimeBefore(First->First, Tally.First)) {
        Tally.First = PlaceOf(First->First, File, Base + First->FirstLine);
        Tally.FirstDate.assign(First->FirstDate);
    }
    if (Tally.Total == 0 || !TimeBefore(Last->Last, Tally.Last)) {
        Tally.Last = PlaceOf(Last->Last, File, Base + Last->LastLine);
        Tally.LastDate.assign(Last->LastDate);
    }
    Tally.Total += Part.Total;
    for (std::uint32_t P = 0; P < Part.Index.size(); ++P) {
        const TPart::TGroup& From = Part.Groups[P];
        TPart::TOwned& Own = Part.Owned[P];
        bool Added = false;
        TSetGroup& Group = Tally.GroupOf(Own.Key, Added);
        if (Added || TimeBefore(From.First, Group.First)) {
            Group.First = PlaceOf(From.First, File, Base + From.FirstLine);
            Group.CodeText.assign(From.FirstCode);
            Group.Code = From.Code;
        }
        // The part's own copy of the time, not the view into the part's bytes, which the thread
        // that parsed them holds in its cache.
        if (Added || !TimeBefore({From.Last.Day, From.Last.Head, Own.LastTime}, Group.Last)) {
            Group.Last.Day = From.Last.Day;
            Group.Last.Time.swap(Own.LastTime);
            Group.Last.File = File;
            Group.Last.Line = Base + From.LastLine;
            Group.Source.swap(Own.Source);
            Group.Description.swap(Own.Description);
        }
        Group.Count += From.Count;
    }
}

// A place of a file's tally as the set orders it: the file at Rank in the set's order.
TSetPlace PlaceAt(const TSetPlace& Place, std::uint32_t Rank) {
    TSetPlace At = Place;
    At.File = Rank;
    return At;
}

// How a file's tally joins the set's: its texts copied, or taken when the tally is dropped once
// joined, which spares a copy of every group's texts for each machine of the set.
enum class TFileTexts { Copy, Take };

void Give(std::string& To, std::string& From, TFileTexts Texts) {
    if (Texts == TFileTexts::Take)
        To.swap(From);
    else
        To = From;
}

// Joins a whole file's tally into the set's, files in the set's order (machine by machine), the
// file at Rank in that order.
void JoinFile(TTally& Set, TTally& File, std::uint32_t Machine, std::uint32_t Rank,
              TFileTexts Texts) {
    if (File.Total == 0)
        return;
    const TSetPlace First = PlaceAt(File.First, Rank);
    const TSetPlace Last = PlaceAt(File.Last, Rank);
    if (Set.Total == 0 || PlaceBefore(First, Set.First)) {
        Set.First = First;
        Set.FirstDate = File.FirstDate;
    }
    if (Set.Total == 0 || PlaceBefore(Set.Last, Last)) {
        Set.Last = Last;
        Set.LastDate = File.LastDate;
    }
    Set.Total += File.Total;
    for (std::uint32_t F = 0; F < File.Index.size(); ++F) {
        TSetGroup& From = File.Groups[F];
        const TSetPlace FromFirst = PlaceAt(From.First, Rank);
        TSetPlace FromLast = PlaceAt(From.Last, Rank);
        bool Added = false;
        const std::uint32_t G = Set.GroupNumberOf(File.Index.Text(F), Added);
        TSetGroup& Group = Set.Groups[G];
        if (Added || PlaceBefore(FromFirst, Group.First)) {
            Group.First = FromFirst;
            Group.CodeText = From.CodeText;
            Group.Code = From.Code;
        }
        if (Added || PlaceBefore(Group.Last, FromLast)) {
            Group.Last = FromLast;
            Group.Source = From.Source;
            Group.Description = From.Description;
        }
        Group.Count += From.Count;
        // Files come machine by machine: a machine's entry, when it has one, is the last.
        TMachineEntry* Own =
            Group.LastMachine == TMachineEntry::None ? nullptr : &Set.Entries[Group.LastMachine];
        if (!Own || Own->Machine != Machine) {
            const std::uint32_t Entry = Set.Entries.Add();
            Own = &Set.Entries[Entry];
            Own->Machine = Machine;
            Own->FirstDay = From.First.Day;
            Own->Last = std::move(FromLast);
            Give(Own->Source, From.Source, Texts);
            Give(Own->Description, From.Description, Texts);
            Own->Group = G;
            Group.LastMachine = Entry;
            ++Group.Machines;
        } else {
            // A machine's rotated files need not hold its records in time order.
            Own->FirstDay = std::min(Own->FirstDay, From.First.Day);
            if (PlaceBefore(Own->Last, FromLast)) {
                Own->Last = std::move(FromLast);
                Give(Own->Source, From.Source, Texts);
                Give(Own->Description, From.Description, Texts);
            }
        }
        Own->Count += From.Count;
    }
}

struct TRowTexts {
    std::vector<TSetGroup> Groups;
    TMachineEntries Entries;
};

// The summary of the set's tally, as one file in time order would rank it.
void SummaryOfTally(TTally& Whole, TSetSummary& Result) {
    // The groups in the order their first records come, as one file lists them; then ranked.
    std::vector<std::size_t> Order(Whole.Groups.size());
    std::iota(Order.begin(), Order.end(), std::size_t{0});
    std::sort(Order.begin(), Order.end(), [&](std::size_t A, std::size_t B) {
        return PlaceBefore(Whole.Groups[A].First, Whole.Groups[B].First);
    });
    auto Texts = std::make_shared<TRowTexts>();
    Texts->Groups.reserve(Order.size());
    for (const std::size_t G : Order)
        Texts->Groups.push_back(std::move(Whole.Groups[G]));
    Texts->Entries = std::move(Whole.Entries);
    std::vector<std::int64_t> Counts(Texts->Groups.size());
    for (std::size_t G = 0; G < Counts.size(); ++G)
        Counts[G] = Texts->Groups[G].Count;
    const std::vector<std::size_t> Ranked = RankByCount(Counts);
    std::vector<std::size_t> RowOf(Order.size()); // by the group's number in Whole
    for (std::size_t Row = 0; Row < Ranked.size(); ++Row)
        RowOf[Order[Ranked[Row]]] = Row;
    Result.Summary.reserve(Ranked.size());
    Result.Machines.reserve(Ranked.size());
    for (const std::size_t G : Ranked) {
        const TSetGroup& Group = Texts->Groups[G];
        Result.Summary.push_back(
            {Group.CodeText, Group.Code, Group.Source, Group.Description, Counts[G]});
        Result.Machines.emplace_back().reserve(Group.Machines);
    }
    // The entries in the order they lie, each to its row.
    for (std::uint32_t Entry = 0; Entry < Texts->Entries.size(); ++Entry) {
        const TMachineEntry& M = Texts->Entries[Entry];
        Result.Machines[RowOf[M.Group]].push_back(
            {M.Machine, M.Count, M.FirstDay, M.Last.Day, M.Source, M.Description});
    }
    for (std::vector<TMachineCount>& Machines : Result.Machines)
        RankMachineCounts(Machines);
    Result.Total = Whole.Total;
    Result.FirstDate = std::move(Whole.FirstDate);
    Result.LastDate = std::move(Whole.LastDate);
    Result.Texts = std::move(Texts);
}

} // namespace

void RankMachineCounts(std::vector<TMachineCount>& Machines) {
    std::sort(Machines.begin(), Machines.end(), [](const TMachineCount& A, const TMachineCount& B) {
        return A.Count != B.Count ? A.Count > B.Count : A.Machine < B.Machine;
    });
}

bool PlaceBefore(const TSetPlace& A, const TSetPlace& B) noexcept {
    if (A.Day != B.Day)
        return A.Day < B.Day;
    if (const int Time = A.Time.compare(B.Time); Time != 0)
        return Time < 0;
    if (A.File != B.File)
        return A.File < B.File;
    return A.Line < B.Line;
}

namespace detail {

struct TSetSummarySteps::TState {
    TTally Whole;
    TTally File; // the file whose parts come now, joined once it has proved valid
};

TSetSummarySteps::TSetSummarySteps(std::int32_t FromDay, std::int32_t ToDay)
    : FromDay_(FromDay), ToDay_(ToDay), State_(std::make_unique<TState>()) {}

TSetSummarySteps::~TSetSummarySteps() = default;

void TSetSummarySteps::Begin(TSetSummaryPart& Part) const {
    Part.FromDay = FromDay_;
    Part.ToDay = ToDay_;
    Part.Clear();
}

void TSetSummarySteps::Commit(TSetSummaryPart& Part, std::size_t File) {
    JoinPart(State_->File, Part, static_cast<std::uint32_t>(File));
}

void TSetSummarySteps::FileDone(std::size_t File, std::uint32_t Machine, bool Read) {
    if (Read)
        JoinFile(State_->Whole, State_->File, Machine, static_cast<std::uint32_t>(File),
                 TFileTexts::Take);
    State_->File = TTally{};
}

void TSetSummarySteps::Finish(TSetSummary& Result) {
    Result.Summary.clear();
    Result.Machines.clear();
    SummaryOfTally(State_->Whole, Result);
    State_ = std::make_unique<TState>();
}

} // namespace detail

std::optional<std::string> SummariseLogSet(const TLogSet& Set, std::int32_t FromDay,
                                           std::int32_t ToDay, const TSetReadOptions& Options,
                                           TSetSummary& Result) {
    Result = TSetSummary{};
    detail::TSetSummarySteps Tally(FromDay, ToDay);
    const auto Begin = [&](TPart& Part) { Tally.Begin(Part); };
    const auto Commit = [&](TPart& Part, std::size_t File) { Tally.Commit(Part, File); };
    const auto FileDone = [&](std::size_t File, bool Read) {
        Tally.FileDone(File, Set.Files[File].MachineIndex, Read);
    };
    if (std::optional<std::string> Failure =
            StreamLogSet<TPart>(Set, Options, Begin, Commit, FileDone, Result.Skipped))
        return Failure;
    Tally.Finish(Result);
    return std::nullopt;
}

struct TSetSummaryTally::TFiles {
    std::map<std::size_t, TTally> Of;
};

TSetSummaryTally::TSetSummaryTally(std::int32_t FromDay, std::int32_t ToDay)
    : FromDay_(FromDay), ToDay_(ToDay), Files_(std::make_unique<TFiles>()) {}

TSetSummaryTally::~TSetSummaryTally() = default;

void TSetSummaryTally::Add(std::size_t File, const TErrorList& Records) {
    TPart Part;
    Part.FromDay = FromDay_;
    Part.ToDay = ToDay_;
    Part.Clear();
    for (std::size_t I = 0; I < Records.size(); ++I)
        Part.Record({}, Records[I]);
    Part.Parsed();
    JoinPart(Files_->Of[File], Part, 0);
}

void TSetSummaryTally::Clear(std::size_t File) {
    Files_->Of.erase(File);
}

TSetSummary TSetSummaryTally::Summary(std::span<const TSetTallyFile> InOrder) const {
    TTally Whole;
    for (std::size_t Rank = 0; Rank < InOrder.size(); ++Rank) {
        const auto It = Files_->Of.find(InOrder[Rank].File);
        if (It != Files_->Of.end())
            JoinFile(Whole, It->second, InOrder[Rank].Machine, static_cast<std::uint32_t>(Rank),
                     TFileTexts::Copy);
    }
    TSetSummary Result;
    SummaryOfTally(Whole, Result);
    return Result;
}

} // namespace vok
