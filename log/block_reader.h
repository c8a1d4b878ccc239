// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reads a byte source into a block on a thread of its own while the caller parses what has
// arrived: the copy out of the page cache and the first touch of the block's pages (which the
// system must clear) then overlap with the parsing instead of adding to it.

#include "byte_source.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

namespace vok::detail {

class TBlockReader {
public:
    // Bytes are read in pieces of this size, each handed over as soon as it is in the block.
    static constexpr std::size_t PieceSize = 262144;

    // Stop, when given, ends the reading after the piece in hand once it is set.
    TBlockReader(TByteSource& Source, char* Block, std::size_t Size,
                 const std::atomic<bool>* Stop = nullptr);
    TBlockReader(const TBlockReader&) = delete;
    TBlockReader& operator=(const TBlockReader&) = delete;
    // Stops the reading after the piece in hand and waits for the thread.
    ~TBlockReader();

    // Waits until more than Seen bytes are in the block or the reading is over. Returns the
    // number of bytes in the block and whether that is all there will be.
    std::pair<std::size_t, bool> WaitBeyond(std::size_t Seen);

    // After the reading is over: rethrows a read error, or TFileChangedError for a source that
    // ended before its size or changed while it was read.
    void RethrowError() const;

private:
    void Run() noexcept;

    TByteSource& Source_;
    char* const Block_;
    const std::size_t Size_;
    const std::atomic<bool>* const ExternalStop_;
    // A mutex and a condition variable rather than an atomic's wait and notify: some standard
    // libraries (MinGW's among them) build those without a futex and can miss a wake-up.
    std::mutex Mutex_;
    std::condition_variable Arrived_;
    std::size_t Read_ = 0; // guarded by Mutex_
    bool Done_ = false;    // guarded by Mutex_
    bool Stop_ = false;    // guarded by Mutex_
    std::exception_ptr Error_;
    std::thread Thread_; // last: starts once everything above is ready
};

} // namespace vok::detail
