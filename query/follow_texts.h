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
// Following waits (at most FollowGraceSeconds) for a file with records under the name, keeping
// what is shown: "Following FILE: WHY; waiting up to a minute for WHAT".
std::string FollowWaitingText(const std::string& FileName, const std::string& Why,
                              const std::string& What);

// What became of the files of a followed set: "Following SET: WHAT" ("Following 3 files in
// D:\Logs: ERRORS.log was renamed ERRORS.log.1; new file ERRORS.log").
std::string FollowSetChangedText(const std::string& SetName, const std::string& What);
// The followed set has been loaded again whole, Why saying what needed it: "Loaded again whole:
// SET: WHY."
std::string FollowSetReloadedText(const std::string& SetName, const std::string& Why);

// How long the window waits for a file with records to stand under the name of the log it
// follows (the log was rotated, truncated or deleted) before it stops following.
inline constexpr int FollowGraceSeconds = 60;

} // namespace vok
