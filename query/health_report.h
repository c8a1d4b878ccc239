// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The health section a report adds after its ranked table when asked for.

#include "health.h"

#include <string>
#include <vector>

namespace vok {

// The section's lines, a blank line first, without line ends: the rules used, every figure beside
// its benchmark, the floods and the chattering codes.
std::vector<std::string> HealthReportLines(const THealth& Health);
// The lines each ending in CR LF, as the report's own.
std::string HealthReportText(const THealth& Health);

} // namespace vok
