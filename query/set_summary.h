// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The summary of a log set: what one file holding every record of the set in time order would
// give, joined from a tally of each file. A record's place in that file is its time (date, then
// the time text), then its machine, then its file's place in the machine's rotation, then its
// line: so each group keeps the place of its first and last record, and the tallies join in
// any order.

#include "log_set.h"
#include "set_reading.h"

#include "log/error_list.h"
#include "log/summary.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vok {

// A record's place in the set's time order.
struct TSetPlace {
    std::int32_t Day = 0;
    std::string Time;
    std::uint32_t File = 0; // in the set: machine, then rotation order
    std::int64_t Line = 0;  // the record's place among its file's records of the period
};
bool PlaceBefore(const TSetPlace& A, const TSetPlace& B) noexcept;

// One code's records of one machine.
struct TMachineCount {
    std::uint32_t Machine = 0; // in TLogSet::Machines
    std::int64_t Count = 0;
    std::int32_t FirstDay = 0; // the day numbers of the machine's earliest and latest record
    std::int32_t LastDay = 0;
    std::string_view Source; // of the machine's last record of the code
    std::string_view Description;
};
// Most records first; of equal counts, the machine first by name (TLogSet::Machines is sorted).
void RankMachineCounts(std::vector<TMachineCount>& Machines);

// A summary whose rows view texts it holds itself. Moving it keeps the views valid.
struct TSetSummary {
    TSummaryList Summary; // ranked as for one file
    // Per row of Summary: the machines that saw the code, most records first (then by name).
    std::vector<std::vector<TMachineCount>> Machines;
    std::int64_t Total = 0;
    std::string FirstDate;
    std::string LastDate;
    std::vector<TSkippedFile> Skipped; // with KeepGoing
    std::shared_ptr<const void> Texts;
};

// Summarises the records dated FromDay to ToDay of every file of Set. The failure that ends the
// answer (a file's name and the loader's message), or nullopt. Throws TLoadCancelled when Stop is
// set.
std::optional<std::string> SummariseLogSet(const TLogSet& Set, std::int32_t FromDay,
                                           std::int32_t ToDay, const TSetReadOptions& Options,
                                           TSetSummary& Result);

// The summary of a set that is followed: the records handed over list by list as a follower
// reads them, each file's kept apart as a small tally (a few numbers a code), and the set's
// summary joined from them when asked, so that a look reads only what was appended.
struct TSetTallyFile {
    std::size_t File = 0;      // as numbered to Add
    std::uint32_t Machine = 0; // among the machines by name
};
class TSetSummaryTally {
public:
    TSetSummaryTally(std::int32_t FromDay, std::int32_t ToDay);
    ~TSetSummaryTally();
    TSetSummaryTally(const TSetSummaryTally&) = delete;
    TSetSummaryTally& operator=(const TSetSummaryTally&) = delete;

    // Adds the records dated within the bounds of Records, which come after those added before
    // for File (any number that tells the files apart).
    void Add(std::size_t File, const TErrorList& Records);
    // Forgets File's records: it is read again from its start.
    void Clear(std::size_t File);
    // What SummariseLogSet gives for a set of the files InOrder names, in that order (the set's),
    // holding the records added; files never added hold none. Skipped stays empty.
    TSetSummary Summary(std::span<const TSetTallyFile> InOrder) const;

private:
    struct TFiles;
    std::int32_t FromDay_;
    std::int32_t ToDay_;
    std::unique_ptr<TFiles> Files_;
};

} // namespace vok
