// SPDX-License-Identifier: GPL-3.0-or-later
#include "block_reader.h"

#include <algorithm>

namespace vok::detail {

// Fills the caller's block from a byte source on a separate thread, so that the caller can work on
// the bytes already there. Run publishes its progress in Read_ and its end in Done_, both under
// Mutex_, and WaitBeyond sleeps until one of them gives news. Source and block must outlive the
// reader.
TBlockReader::TBlockReader(TByteSource& Source, char* Block, std::size_t Size,
                           const std::atomic<bool>* Stop)
    : Source_(Source), Block_(Block), Size_(Size), ExternalStop_(Stop), Thread_([this] { Run(); }) {
}

TBlockReader::~TBlockReader() {
    {
        const std::lock_guard Lock(Mutex_);
        Stop_ = true;
    }
    // The lock is released by now: Run needs Mutex_ to finish, so joining while holding it would
    // deadlock.
    Thread_.join();
}

std::pair<std::size_t, bool> TBlockReader::WaitBeyond(std::size_t Seen) {
    std::unique_lock Lock(Mutex_);
    Arrived_.wait(Lock, [&] { return Done_ || Read_ != Seen; });
    return {Read_, Done_};
}

void TBlockReader::RethrowError() const {
    // Read without the lock: Error_ is set before Done_ under the mutex, so it is settled once
    // WaitBeyond has reported the end.
    if (Error_)
        std::rethrow_exception(Error_);
}

void TBlockReader::Run() noexcept {
    std::size_t Read = 0;
    bool Ended = false; // the source gave all it had
    std::exception_ptr Error;
    try {
        while (Read < Size_) {
            {
                const std::lock_guard Lock(Mutex_);
                if (Stop_ || (ExternalStop_ && ExternalStop_->load(std::memory_order_relaxed)))
                    break;
            }
            const std::size_t Got = Source_.Read(Block_ + Read, std::min(PieceSize, Size_ - Read));
            if (Got == 0) {
                if (!Source_.SizeIsUpperBound())
                    throw TFileChangedError(); // cut short: its last line would pass for whole
                Ended = true;
                break;
            }
            Read += Got;
            {
                const std::lock_guard Lock(Mutex_);
                Read_ = Read;
            }
            Arrived_.notify_one();
        }
        // A reading that was stopped early skips this check.
        if (Read == Size_ || Ended)
            Source_.CheckUnchanged();
    } catch (...) {
        Error = std::current_exception();
    }
    {
        const std::lock_guard Lock(Mutex_);
        Error_ = Error;
        Done_ = true;
    }
    Arrived_.notify_one();
}

} // namespace vok::detail
