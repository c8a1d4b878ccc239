// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The summary of a period straight from an ERRORS file, read once in constant memory: what
// `vok summary` and `vok report` need, without loading the file.

#include "loader.h"
#include "summary.h"
#include "summary_tally.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace vok {

// A summary whose rows view texts it holds itself. Moving it keeps the views valid.
struct TFileSummary {
    TSummaryList Summary;
    std::int64_t Total = 0;
    std::string FirstDate;
    std::string LastDate;
    std::shared_ptr<const void> Texts; // what the rows view
};

// What LoadErrorsFile and then BuildSummary(Errors, FromDay, ToDay, ...) give, the same bytes and
// the same order, but the file is read once through a few buffers and only the answer is kept:
// per code group of the period its count, its first code text and its last source and
// description. True when the file loaded; otherwise ErrMsg holds the loader's message, byte for
// byte, and Result is empty. Throws TReadError as the loader does, TLoadCancelled when Stop is set.
// Mode takes the file as LoadErrorsFile does: a live log is shared with its writer and read up to
// its last complete line. Refusal, when given, tells why the file was not opened, as the loader's.
bool SummariseErrorsFile(const std::string& FileName, std::int32_t FromDay, std::int32_t ToDay,
                         TFileSummary& Result, std::string& ErrMsg,
                         const std::atomic<bool>* Stop = nullptr,
                         TLoadMode Mode = TLoadMode::Snapshot, TOpenRefusal* Refusal = nullptr);

namespace detail {
// The summary that the parts joined in Tally come to, its texts taken over from the tally: how
// SummariseErrorsFile ends. Counts and the total are 64-bit from the parser to the figure shown.
TFileSummary SummaryOfTally(TSummaryTally& Tally);
} // namespace detail

} // namespace vok
