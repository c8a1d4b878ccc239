// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The thresholds of `vok health` and `vok report --health`: --flood N[/MINUTES] and
// --chatter K[/SECONDS].

#include "raw_arguments.h"
#include "request.h"

#include <optional>
#include <string>

namespace vok::cli {

// Reads them into Request (which has its command already); the one line of the usage error, or
// nullopt.
std::optional<std::string> ReadHealthArguments(const TRawArguments& Raw, TRequest& Request);

} // namespace vok::cli
