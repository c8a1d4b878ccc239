// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The trend of a period straight from an ERRORS file, read once in constant memory: what
// `vok trend` and `vok summary --context` need, without loading the file.

#include "log_set.h"
#include "set_reading.h"
#include "trend.h"

#include "log/code_groups.h"
#include "log/loader.h"
#include "log/open_refusal.h"
#include "log/streamed_summary.h"
#include "log/summary_tally.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vok {

// The period's summary and the trend tally of the same reading. The tally's groups are those of
// the period's and the previous period's records, numbered by first occurrence in the file.
struct TFileTrend {
    TFileSummary Summary;
    TTrendTally Tally;
    detail::TCodeGroupIndex Index; // texts view Texts
    std::deque<std::string> Texts;

    // The tally's group of a code text (equal but for ASCII letter case); NotFound for a code
    // that no record of the two periods has.
    static constexpr std::uint32_t NotFound = detail::TCodeGroupIndex::NotFound;
    std::uint32_t FindGroup(std::string_view CodeText) const noexcept {
        return Index.Find(CodeText);
    }
};

// What LoadErrorsFile, then BuildSummary over Period.Range and TallyOfList(Errors, Period) give,
// the same figures, but the file is read once through a few buffers. True when the file loaded;
// otherwise ErrMsg holds the loader's message, byte for byte. Throws as SummariseErrorsFile.
bool TallyErrorsFile(const std::string& FileName, const TTrendPeriod& Period, TFileTrend& Result,
                     std::string& ErrMsg, const std::atomic<bool>* Stop = nullptr,
                     TLoadMode Mode = TLoadMode::Snapshot, TOpenRefusal* Refusal = nullptr);

// The summary and the trend tally of records handed over list by list, as a follower reads them:
// what following a log adds to at each look instead of reading the file again.
class TListTally {
public:
    explicit TListTally(const TTrendPeriod& Period);

    // Forgets every record (another file stands under the name now).
    void Clear();
    // Adds Records, which come after those added before.
    void Add(const TErrorList& Records);

    // The summary and the tally as a reading of every record added would give them.
    TFileSummary Summary() const;
    const TTrendTally& Tally() const noexcept { return Trend_.Tally; }
    std::uint32_t FindGroup(std::string_view CodeText) const noexcept {
        return Trend_.FindGroup(CodeText);
    }

private:
    TTrendPeriod Period_;
    detail::TSummaryTally Summary_;
    TFileTrend Trend_; // its Summary unused
};

// The trend tally of a log set's files, for the whole set and, when asked, for each machine, over
// one numbering of the groups. A tally does not depend on the order of its records, so the
// files join as they come, each once it has proved valid.
struct TSetTrend {
    TTrendTally Tally;
    std::vector<TTrendTally> Machines; // by machine of the set, when asked for
    detail::TCodeGroupIndex Index;     // texts view Texts
    std::deque<std::string> Texts;

    static constexpr std::uint32_t NotFound = detail::TCodeGroupIndex::NotFound;
    std::uint32_t FindGroup(std::string_view CodeText) const noexcept {
        return Index.Find(CodeText);
    }
};

// Tallies the files of Set that Options read, as StreamLogSet reads them: the failure that ends
// the answer (a file's name and the loader's message), or nullopt; Skipped names the files left
// out with KeepGoing. Throws TLoadCancelled when Stop is set.
std::optional<std::string> TallyLogSet(const TLogSet& Set, const TTrendPeriod& Period,
                                       bool PerMachine, const TSetReadOptions& Options,
                                       TSetTrend& Result, std::vector<TSkippedFile>& Skipped);

} // namespace vok
