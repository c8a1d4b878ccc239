// SPDX-License-Identifier: GPL-3.0-or-later
#include "interruption.h"

#include <algorithm>
#include <csignal>
#include <thread>

namespace vok::cli {

namespace {

// Lock-free, so a signal handler may set it.
std::atomic<bool> InterruptionAsked{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void AskInterruption(int) {
    InterruptionAsked.store(true);
}

// Short enough that Ctrl+C or a closed pipe ends the run at once, as a person sees it.
constexpr std::chrono::milliseconds Slice{50};

} // namespace

void CatchInterruptions() {
    std::signal(SIGINT, AskInterruption);
    std::signal(SIGTERM, AskInterruption);
}

const std::atomic<bool>& InterruptionFlag() noexcept {
    return InterruptionAsked;
}

bool Interrupted() noexcept {
    return InterruptionAsked.load();
}

bool PauseFollowing(std::chrono::milliseconds Duration, TStandardOutput& Out) {
    const auto Until = std::chrono::steady_clock::now() + Duration;
    for (;;) {
        if (Interrupted() || !Out.CheckReader())
            return false;
        const auto Now = std::chrono::steady_clock::now();
        if (Now >= Until)
            return true;
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(Until - Now, Slice));
    }
}

TRunResult FollowingEnded(const TStandardOutput& Out) {
    if (Out.State() == TStandardOutput::TState::Failed)
        return TRunResult::Failed("Unable to write to standard output: " + Out.Reason());
    return TRunResult::Done();
}

} // namespace vok::cli
