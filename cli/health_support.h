// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The health figures of the request's period, read straight from its file.

#include "request.h"
#include "run_result.h"

#include "query/health.h"
#include "query/period.h"

#include <optional>

namespace vok::cli {

// Reads the file once in constant memory; the failure that ends the command (the loader's
// message, byte for byte), or nullopt with Health filled.
std::optional<TRunResult> HealthOfPeriod(const TRequest& Request, const TDateRange& Range,
                                         THealth& Health);

} // namespace vok::cli
