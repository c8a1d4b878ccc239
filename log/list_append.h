// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One list's records joining another's end: what a followed log set reads of each of its files
// goes into the one list of the whole set, which every page reads.

#include "error_list.h"

namespace vok {

// Appends the records of More after those of Errors, each line ended by an LF (More's blank lines
// left out), in More's order. False, with Errors as it was, when its block cannot take the new
// lines without moving the bytes that its records and whoever views them point into. Throws
// TNoMemoryError when the records' columns cannot grow.
bool AppendErrorRecords(TErrorList& Errors, const TErrorList& More);

} // namespace vok
