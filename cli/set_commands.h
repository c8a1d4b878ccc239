// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The commands over a log set: several files and folders read as one.

#include "request.h"
#include "run_result.h"
#include "standard_output.h"

namespace vok::cli {

// Whether the request names a set rather than one file: more than one FILE, a folder, or an
// option that only a set takes.
bool IsSetRequest(const TRequest& Request);

TRunResult RunSetSummary(const TRequest& Request, TStandardOutput& Out);
TRunResult RunSetSearch(const TRequest& Request, TStandardOutput& Out);
TRunResult RunSetReport(const TRequest& Request, TStandardOutput& Out);
TRunResult RunSetTrend(const TRequest& Request, TStandardOutput& Out);

} // namespace vok::cli
