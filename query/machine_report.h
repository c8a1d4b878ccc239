// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The section a report of a log set adds after its ranked table when asked for it by machine:
// for each code of the table, the machines that saw it, with their counts and days.

#include "set_summary.h"

#include <cstddef>
#include <string>
#include <vector>

namespace vok {

// The section's lines, a blank line first, without line ends: for each row of Summary that Shown
// selects, in that order, its machines most records first, each with its count and the days of
// its first and last record. Machines names them (TLogSet::Machines).
std::vector<std::string> MachineReportLines(const TSetSummary& Summary,
                                            const std::vector<std::size_t>& Shown,
                                            const std::vector<std::string>& Machines);
// The lines each ending in CR LF, as the report's own.
std::string MachineReportText(const TSetSummary& Summary, const std::vector<std::size_t>& Shown,
                              const std::vector<std::string>& Machines);

} // namespace vok
