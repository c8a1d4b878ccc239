// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every record of a log set in one list, in the set's time order: what the answers that need
// every record at hand (a pattern search, trends, the summary's context) read, as they read one
// loaded file. It holds the whole set in memory, as a loaded file does.

#include "log_set.h"
#include "set_reading.h"

#include "log/error_list.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vok {

struct TLoadedSet {
    TErrorList Errors;                 // one file holding every record in time order
    std::vector<std::uint32_t> FileOf; // per record of Errors, its file in the set
    std::vector<TSkippedFile> Skipped; // with KeepGoing
};

// Loads every file of Set. The failure that ends the answer (a file's name and the loader's
// message), or nullopt. Throws TLoadCancelled when Stop is set.
std::optional<std::string> LoadLogSet(const TLogSet& Set, const TSetReadOptions& Options,
                                      TLoadedSet& Loaded);

} // namespace vok
