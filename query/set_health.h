// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The health figures of a log set: those of one file holding every record of the set in time
// order (ties: machine, then rotation order), as the set's other answers read it.
//
// A code's chattering and times between records, and a flood's codes, follow the order its
// records come in, and the files of a fleet interleave in time: a tally per file cannot be joined
// into the merged order. So the set's records are loaded merged in time order, as the answers that
// need every record at hand load them, and the set (or one machine's files) is held in memory
// while its figures are counted.

#include "health.h"
#include "log_set.h"
#include "set_reading.h"
#include "trend.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vok {

// The figures of Period over every file of Set, or over the files of one machine when Machine is
// given. The failure that ends the answer (a file's name and the loader's message), or nullopt
// with Result filled and Skipped listing the files left out with KeepGoing. Throws TLoadCancelled
// when Options.Stop is set.
std::optional<std::string> HealthOfLogSet(const TLogSet& Set, const TTrendPeriod& Period,
                                          const THealthOptions& Options,
                                          const TSetReadOptions& ReadOptions, THealth& Result,
                                          std::vector<TSkippedFile>& Skipped,
                                          std::optional<std::uint32_t> Machine = std::nullopt);

} // namespace vok
