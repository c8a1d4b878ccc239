// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every record of a log set in one list, in the set's time order: what the answers that need
// every record at hand (a pattern search, trends, the summary's context) read, as they read one
// loaded file. It holds the whole set in memory, as a loaded file does.

#include "log_set.h"
#include "period.h"
#include "set_reading.h"
#include "set_summary.h"

#include "log/error_list.h"
#include "log/follow.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vok {

struct TLoadedSet {
    TErrorList Errors;                 // one file holding every record in time order
    std::vector<std::uint32_t> FileOf; // per record of Errors, its file in the set
    std::vector<TSkippedFile> Skipped; // with KeepGoing
    // Read Live: per file of the set, where following it goes on (the end of the last complete
    // line read, the file kept open), none for a compressed file or one not read. Errors then
    // keeps room beyond its bytes for the records that following adds (AppendErrorRecords).
    std::vector<std::optional<TFollowPosition>> Ends;
};

// Told of each file of a set once its reading has ended, with the records kept of it (none when
// it could not be read): how far a long load has come.
using TSetFileLoaded = std::function<void(std::size_t File, std::size_t Records)>;

// Loads every file of Set. The failure that ends the answer (a file's name and the loader's
// message), or nullopt. Throws TLoadCancelled when Stop is set.
std::optional<std::string> LoadLogSet(const TLogSet& Set, const TSetReadOptions& Options,
                                      TLoadedSet& Loaded, const TSetFileLoaded& FileLoaded = {});

// Per group of Errors (loaded from Set, FileOf telling each record's file), the machines that
// wrote its records dated within Range, ranked as RankMachineCounts ranks them: how many records
// each, its first and last day, and the source and description of its last record (viewing
// Errors). The rows the streamed summary of the set gives per code and machine. Stop, when set
// (log/pass_stop.h), ends the pass within one chunk of the list by throwing TPassCancelled.
std::vector<std::vector<TMachineCount>>
MachineCountsOfGroups(const TErrorList& Errors, std::span<const std::uint32_t> FileOf,
                      const TLogSet& Set, const TDateRange& Range,
                      const std::atomic<bool>* Stop = nullptr);

} // namespace vok
