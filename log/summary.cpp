// SPDX-License-Identifier: GPL-3.0-or-later
#include "summary.h"

#include "pass_stop.h"
#include "ranking.h"

#include <limits>

namespace vok {

namespace {

// Builds the table in one pass over the day and group columns, chunk by chunk, noting per group
// only a count and its first and last record numbers. Texts are looked up afterwards, for the
// groups that occurred. BuildSummary clears the outputs and picks the index width, Tally gathers,
// and Summarise ranks and fills the rows.
constexpr std::size_t NoRecord = std::numeric_limits<std::size_t>::max();

// What one pass over the period gathers, per code group (the list numbered them at load time).
// TIndex holds a record number, or a count of records: 32 bits for any list of fewer than 4
// billion records, which keeps a summary of a million codes small and can count them all.
template <typename TIndex> struct TGroupTally {
    std::vector<TIndex> Count;
    // This and LastRecord mean something only for groups listed in Order; for the others they stay
    // 0, which is also a valid record number.
    std::vector<TIndex> FirstRecord;
    std::vector<TIndex> LastRecord;
    std::vector<std::uint32_t> Order; // groups in the order they first occur in the period
    std::int64_t Total = 0;
    std::size_t FirstInPeriod = NoRecord;
    std::size_t LastInPeriod = NoRecord;
};

template <typename TIndex>
TGroupTally<TIndex> Tally(const TErrorList& Errors, std::int32_t FromDay, std::int32_t ToDay,
                          const std::atomic<bool>* Stop) {
    TGroupTally<TIndex> T;
    const std::size_t Groups = Errors.GroupCount();
    T.Count.assign(Groups, 0);
    T.FirstRecord.resize(Groups);
    T.LastRecord.resize(Groups);
    TIndex* const Count = T.Count.data();
    TIndex* const Last = T.LastRecord.data();
    for (std::size_t C = 0; C < Errors.ChunkCount(); ++C) {
        ThrowIfStopped(Stop);
        const std::span<const std::int32_t> Days = Errors.DayChunk(C);
        const std::span<const std::uint32_t> GroupOf = Errors.GroupChunk(C);
        // Record numbers run on across chunks, each chunk starting at a multiple of 2 to the power
        // ChunkBits.
        const std::size_t Base = C << TErrorList::ChunkBits;
        for (std::size_t I = 0; I < Days.size(); ++I) {
            // Days need not ascend in the file, so a record past ToDay is skipped and does not end
            // the pass. With FromDay above ToDay nothing matches.
            if (Days[I] < FromDay || Days[I] > ToDay)
                continue;
            const std::uint32_t G = GroupOf[I];
            const std::size_t Record = Base + I;
            // A zero count marks the group's first occurrence. Groups 2, 0, 2, 2 give Order {2,
            // 0}, Count[2] = 3 and Count[0] = 1.
            if (Count[G]++ == 0) {
                T.FirstRecord[G] = static_cast<TIndex>(Record);
                T.Order.push_back(G);
            }
            Last[G] = static_cast<TIndex>(Record);
            if (T.FirstInPeriod == NoRecord)
                T.FirstInPeriod = Record;
            T.LastInPeriod = Record;
        }
    }
    for (const std::uint32_t G : T.Order)
        T.Total += Count[G];
    return T;
}

template <typename TIndex>
void Summarise(const TErrorList& Errors, std::int32_t FromDay, std::int32_t ToDay,
               TSummaryList& Summary, std::int64_t& Total, std::string& FirstDate,
               std::string& LastDate, const std::atomic<bool>* Stop) {
    const TGroupTally<TIndex> T = Tally<TIndex>(Errors, FromDay, ToDay, Stop);
    Total = T.Total;
    // With no record in the period the dates stay empty, as BuildSummary left them.
    if (T.FirstInPeriod != NoRecord) {
        FirstDate = Errors.DateTextAt(T.FirstInPeriod);
        LastDate = Errors.DateTextAt(T.LastInPeriod);
    }

    // Indexed by position in Order, not by group number, so that ties reach RankByCount in order
    // of first occurrence. For Order {2, 0} Counts is {3, 1}, and ranked row 0 leads back through
    // Order to group 2.
    std::vector<std::int64_t> Counts;
    Counts.reserve(T.Order.size());
    for (const std::uint32_t G : T.Order)
        Counts.push_back(T.Count[G]);
    const std::vector<std::size_t> Ranked = RankByCount(Counts);

    Summary.reserve(Ranked.size());
    for (const std::size_t Row : Ranked) {
        const std::uint32_t G = T.Order[Row];
        const TErrorRec Last = Errors[T.LastRecord[G]];
        Summary.push_back({Errors.CodeTextAt(T.FirstRecord[G]), Errors.Group(G).Code, Last.Source,
                           Last.Description, Counts[Row]});
    }
}

} // namespace

void BuildSummary(const TErrorList& Errors, std::int32_t FromDay, std::int32_t ToDay,
                  TSummaryList& Summary, std::int64_t& Total, std::string& FirstDate,
                  std::string& LastDate, const std::atomic<bool>* Stop) {
    // Summarise only appends rows and sets the dates only when a record matched, so earlier
    // results must go first.
    Summary.clear();
    FirstDate.clear();
    LastDate.clear();
    // Strictly below the 32-bit maximum, so both the highest record number and a count of all
    // records fit the narrow index.
    if (Errors.size() < std::numeric_limits<std::uint32_t>::max())
        Summarise<std::uint32_t>(Errors, FromDay, ToDay, Summary, Total, FirstDate, LastDate, Stop);
    else
        Summarise<std::size_t>(Errors, FromDay, ToDay, Summary, Total, FirstDate, LastDate, Stop);
}

} // namespace vok
