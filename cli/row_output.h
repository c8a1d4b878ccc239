// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A table row on its way to standard output.

#include "standard_output.h"

#include "query/table_format.h"

#include <string>
#include <vector>

namespace vok::cli {

// Writes Writer's line for Cells to Out, built in Line. A tab-separated line too long to buffer
// goes out cell by cell instead: a record's description may be a gigabyte, held once already.
void WriteRow(TStandardOutput& Out, const TTableWriter& Writer, std::string& Line,
              const std::vector<TCell>& Cells);

} // namespace vok::cli
