// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A pass over the loaded records (a summary, a search, a trend, the health figures) that a person
// may stop half-way: it is given a stop flag, set from another thread, and looks at it between
// batches of records (a chunk of the list, a part of a thread's share), never per record where
// the pass is tight.

#include <atomic>
#include <exception>

namespace vok {

// Thrown by a pass whose stop flag was set; its outputs are then unspecified.
class TPassCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "The pass was cancelled."; }
};

inline bool StopRequested(const std::atomic<bool>* Stop) noexcept {
    return Stop != nullptr && Stop->load(std::memory_order_relaxed);
}

inline void ThrowIfStopped(const std::atomic<bool>* Stop) {
    if (StopRequested(Stop))
        throw TPassCancelled();
}

} // namespace vok
