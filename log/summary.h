// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The error-code frequency table of a period.

#include "error_list.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vok {

// One error code of a period. Its texts view the bytes of the TErrorList it was built from, so a
// summary of a million codes costs no million copies: it is valid as long as that list is
// neither cleared nor loaded again.
struct TSummaryRec {
    std::string_view CodeText;    // of the group's first record in the period, in file order
    std::int32_t Code = 0;        // of that record
    std::string_view Source;      // of the group's last record in the period
    std::string_view Description; // of that record
    std::int64_t Count = 0;       // records of the period in the group, at least 1
};

using TSummaryList = std::vector<TSummaryRec>;

// Keeps the records with FromDay <= DayNumber <= ToDay, groups them by code text (equal but for
// ASCII letter case), counts each group and ranks the groups by count, most first, with ties
// ordered exactly as RankByCount says. Total is the number of records of the period; FirstDate
// and LastDate the DateText of its first and last record in file order (empty when none).
// Outputs are overwritten; never fails, but for Stop (pass_stop.h): set, it ends the pass within
// one chunk of the list by throwing TPassCancelled.
void BuildSummary(const TErrorList& Errors, std::int32_t FromDay, std::int32_t ToDay,
                  TSummaryList& Summary, std::int64_t& Total, std::string& FirstDate,
                  std::string& LastDate, const std::atomic<bool>* Stop = nullptr);

} // namespace vok
