// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the window says while it follows a log that a machine keeps writing.

#include <cstddef>
#include <string>

namespace vok {

// "Following FILE: N new records at hh:mm:ss" ("1 new record")
std::string FollowingText(const std::string& FileName, std::size_t NewRecords,
                          const std::string& ClockTime);
// The file was replaced, cut short or rewritten, and has been loaded again whole.
std::string FollowReloadedText(const std::string& FileName);
// Following ended; Why says what happened to the file.
std::string FollowStoppedText(const std::string& FileName, const std::string& Why);

} // namespace vok
