// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// `vok search --follow` and `vok summary --follow`: the answer for the file as it stands, then
// more of it as a machine appends to the log, until Ctrl+C, SIGTERM or a reader that went away
// (done, exit 0) or a failure (exit 1). What becomes of the file is told on standard error as it
// happens.

#include "request.h"
#include "run_result.h"
#include "standard_output.h"

namespace vok::cli {

// The matches as `vok search` lists them, then each new matching record as one more row.
TRunResult FollowSearch(const TRequest& Request, TStandardOutput& Out);

// The summary as `vok summary` prints it, then again after a blank line whenever the file changed,
// at most once every Request.EverySeconds.
TRunResult FollowSummary(const TRequest& Request, TStandardOutput& Out);

} // namespace vok::cli
