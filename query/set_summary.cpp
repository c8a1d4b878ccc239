// SPDX-License-Identifier: GPL-3.0-or-later
#include "set_summary.h"

#include "log/code_groups.h"
#include "log/file_stream.h"
#include "log/ranking.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <deque>
#include <limits>
#include <map>
#include <numeric>

namespace vok {

namespace {

// The first eight bytes of a time text as a number that orders as the text does (a shorter text
// padded with zeros, which sort first): most comparisons end there.
std::uint64_t TimeHead(std::string_view Time) noexcept {
    std::uint64_t Head = 0;
    if (Time.size() >= 8) {
        std::memcpy(&Head, Time.data(), 8);
        if constexpr (std::endian::native == std::endian::little) {
#if defined(__GNUC__)
            Head = __builtin_bswap64(Head);
#else
            std::uint64_t Swapped = 0;
            for (int I = 0; I < 8; ++I, Head >>= 8)
                Swapped = Swapped << 8 | (Head & 0xFF);
            Head = Swapped;
#endif
        }
        return Head;
    }
    for (std::size_t I = 0; I < 8; ++I)
        Head = Head << 8 | (I < Time.size() ? static_cast<unsigned char>(Time[I]) : 0u);
    return Head;
}

// A record's time within one file; its line is told by the order records come in.
struct TTimeView {
    std::int32_t Day = 0;
    std::uint64_t Head = 0;
    std::string_view Time;
};
bool TimeBefore(const TTimeView& A, const TTimeView& B) noexcept {
    if (A.Day != B.Day)
        return A.Day < B.Day;
    if (A.Head != B.Head)
        return A.Head < B.Head;
    return A.Time < B.Time;
}
bool TimeBefore(const TTimeView& A, const TSetPlace& B) noexcept {
    return A.Day != B.Day ? A.Day < B.Day : A.Time < B.Time;
}

// What one part of a file comes to: per group its count, and its earliest and latest record
// (the first of equal times, the last of equal times).
struct TPart {
    std::int32_t FromDay = 0;
    std::int32_t ToDay = 0;
    detail::TCodeGroupIndex Index;
    struct TGroup {
        std::int64_t Count = 0;
        TTimeView First;
        std::int64_t FirstLine = 0;
        std::string_view FirstCode;
        std::int32_t Code = 0;
        std::string_view FirstDate;
        TTimeView Last;
        std::int64_t LastLine = 0;
        std::string_view Source;
        std::string_view Description;
        std::string_view LastDate;
    };
    std::vector<TGroup> Groups;
    std::int64_t Total = 0;

    void Clear() {
        Index.Reset();
        Groups.clear();
        Total = 0;
    }

    bool Record(std::string_view, const TErrorRec& Rec) {
        if (Rec.DayNumber < FromDay || Rec.DayNumber > ToDay)
            return true;
        // The period's first and last record are found among the groups' afterwards.
        const TTimeView At{Rec.DayNumber, TimeHead(Rec.TimeText), Rec.TimeText};
        const std::int64_t Line = Total++;
        bool Added = false;
        const std::uint32_t G = Index.FindOrAddRecordCode(Rec.CodeText, Added);
        if (Added) {
            Groups.push_back({0, At, Line, Rec.CodeText, Rec.Code, Rec.DateText, At, Line,
                              Rec.Source, Rec.Description, Rec.DateText});
        } else {
            TGroup& Group = Groups[G];
            if (!TimeBefore(At, Group.Last)) {
                Group.Last = At;
                Group.LastLine = Line;
                Group.Source = Rec.Source;
                Group.Description = Rec.Description;
                Group.LastDate = Rec.DateText;
            } else if (TimeBefore(At, Group.First)) {
                Group.First = At;
                Group.FirstLine = Line;
                Group.FirstCode = Rec.CodeText;
                Group.Code = Rec.Code;
                Group.FirstDate = Rec.DateText;
            }
        }
        ++Groups[G].Count;
        return true;
    }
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
    struct TMachine {
        std::uint32_t Machine = 0;
        std::int64_t Count = 0;
        std::int32_t FirstDay = 0;
        TSetPlace Last;
        std::string Source;
        std::string Description;
    };
    std::vector<TMachine> Machines;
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

    TSetGroup& GroupOf(std::string_view CodeText, bool& Added) {
        const std::uint32_t G = Index.FindOrAdd(CodeText, Added);
        if (Added) {
            Index.SetText(G, Texts.emplace_back(CodeText));
            Groups.emplace_back();
        }
        return Groups[G];
    }
};

TSetPlace PlaceOf(const TTimeView& Time, std::uint32_t File, std::int64_t Line) {
    return TSetPlace{Time.Day, std::string(Time.Time), File, Line};
}

// Joins a part of a file into the file's tally, parts coming in file order: a part's record
// comes after every record already joined.
void JoinPart(TTally& Tally, const TPart& Part, std::uint32_t File) {
    if (Part.Total == 0)
        return;
    const std::int64_t Base = Tally.Total;
    // The part's first and last record of the period: the earliest of its groups' first records
    // (of equal times, the one that came first), the latest of their last ones.
    const TPart::TGroup* First = &Part.Groups.front();
    const TPart::TGroup* Last = &Part.Groups.front();
    for (const TPart::TGroup& Group : Part.Groups) {
        if (TimeBefore(Group.First, First->First) ||
            (!TimeBefore(First->First, Group.First) && Group.FirstLine < First->FirstLine))
            First = &Group;
        if (TimeBefore(Last->Last, Group.Last) ||
            (!TimeBefore(Group.Last, Last->Last) && Group.LastLine > Last->LastLine))
            Last = &Group;
    }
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
        bool Added = false;
        TSetGroup& Group = Tally.GroupOf(Part.Index.Text(P), Added);
        if (Added || TimeBefore(From.First, Group.First)) {
            Group.First = PlaceOf(From.First, File, Base + From.FirstLine);
            Group.CodeText.assign(From.FirstCode);
            Group.Code = From.Code;
        }
        if (Added || !TimeBefore(From.Last, Group.Last)) {
            Group.Last = PlaceOf(From.Last, File, Base + From.LastLine);
            Group.Source.assign(From.Source);
            Group.Description.assign(From.Description);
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

// Joins a whole file's tally into the set's, files in the set's order (machine by machine), the
// file at Rank in that order.
void JoinFile(TTally& Set, const TTally& File, std::uint32_t Machine, std::uint32_t Rank) {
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
        const TSetGroup& From = File.Groups[F];
        const TSetPlace FromFirst = PlaceAt(From.First, Rank);
        const TSetPlace FromLast = PlaceAt(From.Last, Rank);
        bool Added = false;
        TSetGroup& Group = Set.GroupOf(File.Index.Text(F), Added);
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
        if (Group.Machines.empty() || Group.Machines.back().Machine != Machine) {
            Group.Machines.push_back(
                {Machine, 0, From.First.Day, FromLast, From.Source, From.Description});
        } else {
            TSetGroup::TMachine& Own = Group.Machines.back();
            // A machine's rotated files need not hold its records in time order.
            Own.FirstDay = std::min(Own.FirstDay, From.First.Day);
            if (PlaceBefore(Own.Last, FromLast)) {
                Own.Last = FromLast;
                Own.Source = From.Source;
                Own.Description = From.Description;
            }
        }
        Group.Machines.back().Count += From.Count;
    }
}

struct TRowTexts {
    std::vector<TSetGroup> Groups;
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
    std::vector<std::int64_t> Counts(Texts->Groups.size());
    for (std::size_t G = 0; G < Counts.size(); ++G)
        Counts[G] = Texts->Groups[G].Count;
    const std::vector<std::size_t> Ranked = RankByCount(Counts);
    Result.Summary.reserve(Ranked.size());
    Result.Machines.reserve(Ranked.size());
    for (const std::size_t G : Ranked) {
        TSetGroup& Group = Texts->Groups[G];
        Result.Summary.push_back(
            {Group.CodeText, Group.Code, Group.Source, Group.Description, Counts[G]});
        std::vector<TMachineCount>& Machines = Result.Machines.emplace_back();
        for (const TSetGroup::TMachine& M : Group.Machines)
            Machines.push_back(
                {M.Machine, M.Count, M.FirstDay, M.Last.Day, M.Source, M.Description});
        RankMachineCounts(Machines);
    }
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

std::optional<std::string> SummariseLogSet(const TLogSet& Set, std::int32_t FromDay,
                                           std::int32_t ToDay, const TSetReadOptions& Options,
                                           TSetSummary& Result) {
    Result = TSetSummary{};
    TTally Whole;
    TTally File; // the file whose parts come now, joined once it has proved valid
    const auto Begin = [&](TPart& Part) {
        Part.FromDay = FromDay;
        Part.ToDay = ToDay;
        Part.Clear();
    };
    const auto Commit = [&](const TPart& Part, std::size_t Index) {
        JoinPart(File, Part, static_cast<std::uint32_t>(Index));
    };
    const auto FileDone = [&](std::size_t Index, bool Read) {
        if (Read)
            JoinFile(Whole, File, Set.Files[Index].MachineIndex, static_cast<std::uint32_t>(Index));
        File = TTally{};
    };
    if (std::optional<std::string> Failure =
            StreamLogSet<TPart>(Set, Options, Begin, Commit, FileDone, Result.Skipped))
        return Failure;

    SummaryOfTally(Whole, Result);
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
            JoinFile(Whole, It->second, InOrder[Rank].Machine, static_cast<std::uint32_t>(Rank));
    }
    TSetSummary Result;
    SummaryOfTally(Whole, Result);
    return Result;
}

} // namespace vok
