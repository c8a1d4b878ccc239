// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Realistic ERRORS files for benchmarks and whole-program runs.
//
// A controller logs a few hundred error codes, a handful of them very often and most of them
// rarely (a Zipf-like frequency), in bursts when an alarm repeats, with timestamps that only move
// forward. The descriptions are the phrases such a system writes, 20 to 90 bytes long, with the
// axis, slave or value that changes from one record to the next. The output depends only on the
// options, so a seed and a size name a file.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vok {

struct TGenOptions {
    std::uint64_t MaxBytes = 0; // stop before the output would pass this size (0: no limit)
    std::uint64_t Records = 0;  // write exactly this many records (0: as many as MaxBytes allows)
    std::uint64_t Seed = 1;
    bool CrLf = true; // line ends CR LF (else LF)
    std::int32_t EndYear = 2025;
    std::int32_t EndMonth = 6;
    std::int32_t EndDay = 30;
    std::int32_t Days = 730;    // the timestamps run from Days days before the end day to its end
    std::uint32_t Codes = 300;  // distinct error codes
    double Zipf = 1.1;          // the k-th most frequent code is drawn with weight 1 / k^Zipf
    bool CoverAllCodes = false; // every code occurs at least once (when there are enough records)
    bool Controllers = false;   // column 1 names a controller instead of a running index
    double BurstProbability = 0.05; // chance that a record starts a burst of the same alarm
};

struct TGenStats {
    std::uint64_t Records = 0;
    std::uint64_t Bytes = 0;
    std::string FirstTimestamp;
    std::string LastTimestamp;
    std::uint32_t CodesUsed = 0;
    std::size_t MinDescription = 0;
    std::size_t MaxDescription = 0;
    std::vector<std::pair<std::string, std::uint64_t>> TopCodes; // most frequent first
    std::vector<std::pair<std::string, std::uint64_t>> Keywords; // records whose description
                                                                 // holds the word, any case
};

// Receives the output in blocks of about a megabyte; may throw to stop the generator.
using TGenSink = std::function<void(std::string_view Bytes)>;

// Throws std::invalid_argument for options that cannot give a file (no size and no count, an
// end day that does not exist, no codes).
TGenStats GenerateErrors(const TGenOptions& Options, const TGenSink& Sink);

// Writes to a temporary file next to Path and renames it to Path once complete, so a failed or
// interrupted run never leaves a half-written file under that name. Throws std::runtime_error
// with the system's reason when the file cannot be written, and when Path names something other
// than a regular file (a device or a pipe would be replaced by the rename).
TGenStats GenerateErrorsFile(const TGenOptions& Options, const std::string& Path);

} // namespace vok
