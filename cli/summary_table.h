// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The table of `vok summary`.

#include "request.h"
#include "run_result.h"
#include "standard_output.h"

#include "query/period.h"
#include "query/streamed_trend.h"

#include <optional>
#include <string>

namespace vok::cli {

// The summary of Range over the request's file written to Out, its status line into Status. The
// failure that ends the command (nothing written then), or nullopt.
std::optional<TRunResult> WriteSummaryTable(const TRequest& Request, const TDateRange& Range,
                                            TStandardOutput& Out, std::string& Status);

// The same from the records a follower tallied, without reading the file.
void WriteSummaryOfTally(const TRequest& Request, const TDateRange& Range, const TListTally& Tally,
                         TStandardOutput& Out, std::string& Status);

} // namespace vok::cli
