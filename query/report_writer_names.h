// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the platform parts of the report writer share: the folder of a path and the name of a
// temporary file beside the target.

#include <string>

namespace vok::detail {

// The folder part of Path, separator included; empty for a bare name (the current folder).
std::string FolderOf(const std::string& Path);

// A name in Folder that no other writer picks: the process, a counter and the clock. Creating it
// still refuses an existing name, and the caller tries the next attempt then.
std::string TemporaryNameIn(const std::string& Folder, unsigned Attempt);

// How often a taken temporary name is tried again with another.
inline constexpr unsigned TemporaryAttempts = 100;

} // namespace vok::detail
