// SPDX-License-Identifier: GPL-3.0-or-later
#include "follow_texts.h"

namespace vok {

// Builds the status sentences shown while a log is followed, each by plain joining of its
// arguments, with no state kept between calls.
std::string FollowingText(const std::string& FileName, std::size_t NewRecords,
                          const std::string& ClockTime) {
    // Only a count of exactly 1 takes the singular: 0 gives "0 new records at".
    return "Following " + FileName + ": " + std::to_string(NewRecords) +
           (NewRecords == 1 ? " new record at " : " new records at ") + ClockTime;
}

std::string FollowReloadedText(const std::string& FileName) {
    return "Loaded again whole: " + FileName + " was replaced, truncated or rewritten.";
}

std::string FollowStoppedText(const std::string& FileName, const std::string& Why) {
    // The full stop is added here, so Why comes without one.
    return "Stopped following " + FileName + ": " + Why + ".";
}

std::string FollowWaitingText(const std::string& FileName, const std::string& Why,
                              const std::string& What) {
    // The minute is fixed wording, not computed from FollowGraceSeconds (60), so the two must
    // change together.
    return "Following " + FileName + ": " + Why + "; waiting up to a minute for " + What;
}

std::string FollowSetChangedText(const std::string& SetName, const std::string& What) {
    return "Following " + SetName + ": " + What;
}

std::string FollowSetReloadedText(const std::string& SetName, const std::string& Why) {
    return "Loaded again whole: " + SetName + ": " + Why + ".";
}

} // namespace vok
