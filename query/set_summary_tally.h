// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The set summary's tally in its steps (a part's records, a part joined into its file, a file
// joined into the set, the summary made), so that one reading of a set can fill it beside other
// tallies.

#include "set_summary.h"

#include "log/code_groups.h"
#include "log/error_record.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vok::detail {

// The first eight bytes of a time text as a number that orders as the text does (a shorter text
// padded with zeros, which sort first): most comparisons end there.
inline std::uint64_t TimeHead(std::string_view Time) noexcept {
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
inline bool TimeBefore(const TTimeView& A, const TTimeView& B) noexcept {
    if (A.Day != B.Day)
        return A.Day < B.Day;
    if (A.Head != B.Head)
        return A.Head < B.Head;
    return A.Time < B.Time;
}
inline bool TimeBefore(const TTimeView& A, const TSetPlace& B) noexcept {
    return A.Day != B.Day ? A.Day < B.Day : A.Time < B.Time;
}

// What one part of a file comes to: per group its count, and its earliest and latest record
// (the first of equal times, the last of equal times). Views into the part's bytes.
struct TSetSummaryPart {
    std::int32_t FromDay = 0;
    std::int32_t ToDay = 0;
    TCodeGroupIndex Index;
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
    // Made once the part's records are all in, still in parallel with other parts, so that the
    // join, which takes the parts one at a time, moves rather than copies: per group, the texts
    // of its latest record (their room kept from part to part); the groups of the part's first
    // and last record.
    struct TOwned {
        // The group's code text: the join, on another core, finds the group without reaching
        // into the part's bytes, which lie in the cache of the core that parsed them.
        std::string Key;
        std::string LastTime;
        std::string Source;
        std::string Description;
    };
    std::vector<TOwned> Owned;
    std::size_t FirstGroup = 0;
    std::size_t LastGroup = 0;

    void Parsed() {
        if (Owned.size() < Groups.size())
            Owned.resize(Groups.size());
        FirstGroup = LastGroup = 0;
        for (std::size_t G = 0; G < Groups.size(); ++G) {
            const TGroup& Group = Groups[G];
            Owned[G].Key.assign(Index.Text(static_cast<std::uint32_t>(G)));
            Owned[G].LastTime.assign(Group.Last.Time);
            Owned[G].Source.assign(Group.Source);
            Owned[G].Description.assign(Group.Description);
            // The earliest of the groups' first records (of equal times, the one that came
            // first), the latest of their last ones.
            const TGroup& First = Groups[FirstGroup];
            if (TimeBefore(Group.First, First.First) ||
                (!TimeBefore(First.First, Group.First) && Group.FirstLine < First.FirstLine))
                FirstGroup = G;
            const TGroup& Last = Groups[LastGroup];
            if (TimeBefore(Last.Last, Group.Last) ||
                (!TimeBefore(Group.Last, Last.Last) && Group.LastLine > Last.LastLine))
                LastGroup = G;
        }
    }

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

// The set's summary as its files' parts come, in the order StreamLogSet hands them over.
class TSetSummarySteps {
public:
    TSetSummarySteps(std::int32_t FromDay, std::int32_t ToDay);
    ~TSetSummarySteps();
    TSetSummarySteps(const TSetSummarySteps&) = delete;
    TSetSummarySteps& operator=(const TSetSummarySteps&) = delete;

    // Readies a part object for a part's records.
    void Begin(TSetSummaryPart& Part) const;
    // Joins the next part of File (its parts in file order, each Parsed) into what File comes
    // to so far; the part's owned texts are taken.
    void Commit(TSetSummaryPart& Part, std::size_t File);
    // File's parts are all committed: what they came to joins the set's (only when Read, the file
    // having proved valid) and is forgotten. Files come in the set's order, File its place there.
    void FileDone(std::size_t File, std::uint32_t Machine, bool Read);
    // The summary of every file joined; Result's Skipped is left as it is.
    void Finish(TSetSummary& Result);

private:
    struct TState;
    std::int32_t FromDay_;
    std::int32_t ToDay_;
    std::unique_ptr<TState> State_;
};

} // namespace vok::detail
