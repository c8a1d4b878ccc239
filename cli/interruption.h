// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Ending a command that follows a log: it runs until Ctrl+C, SIGTERM or a reader that went away.

#include "run_result.h"
#include "standard_output.h"

#include "log/loader.h"

#include <atomic>
#include <chrono>

namespace vok::cli {

// From here on Ctrl+C (SIGINT) and SIGTERM only ask the run to end: it then ends as done.
void CatchInterruptions();

// Set once an interruption was asked for; a load given it as its stop flag ends early.
const std::atomic<bool>& InterruptionFlag() noexcept;
bool Interrupted() noexcept;

// Waits about Duration. False as soon as following should end: an interruption, or the reader of
// Out went away (or Out failed) even though nothing was written to it.
bool PauseFollowing(std::chrono::milliseconds Duration, TStandardOutput& Out);

// How following ended once PauseFollowing said so: done, unless standard output failed.
TRunResult FollowingEnded(const TStandardOutput& Out);

// Runs a following command: interruptions are caught from here on, and a load they stop ends the
// run as done.
template <typename TBody> TRunResult RunFollowing(TBody&& Body) {
    CatchInterruptions();
    try {
        return Body();
    } catch (const TLoadCancelled&) {
        return TRunResult::Done();
    }
}

} // namespace vok::cli
