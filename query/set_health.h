// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The health figures of a log set: those of one file holding every record of the set in time
// order (ties: machine, then rotation order), as the set's other answers read it.
//
// A code's chattering and times between records, and a flood's codes, follow the order its
// records come in, and the files of a fleet interleave in time: a tally per file cannot be joined
// into the merged order. So each record of the period is kept as a few numbers (its day, its time
// text as two keys, its code text and its place in the set), those are put in the set's time
// order once every file is read, and the tally counts them so. Memory grows with the records of
// the period, about 32 bytes each (with --by machine, one machine's at a time), not with their
// lines. A time text longer than 16 bytes cannot be keyed so: then the records are loaded whole,
// merged by their time texts, as the answers that need every record at hand load them.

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
