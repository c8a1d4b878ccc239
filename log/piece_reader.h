// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reads a byte source on a thread of its own through a ring of a few fixed buffers, one piece a
// buffer, while the caller works on the pieces already read: the whole file passes through a
// few megabytes, however large it is.

#include "byte_source.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace vok::detail {

class TPieceReader {
public:
    struct TPiece {
        std::size_t Buffer = 0; // give it back with Release once done with the bytes
        const char* Data = nullptr;
        std::size_t Size = 0;
    };

    // Stop, when given, ends the reading after the piece in hand once it is set.
    TPieceReader(TByteSource& Source, std::size_t PieceSize, std::size_t Buffers,
                 const std::atomic<bool>* Stop = nullptr);
    TPieceReader(const TPieceReader&) = delete;
    TPieceReader& operator=(const TPieceReader&) = delete;
    // Stops the reading after the piece in hand and waits for the thread.
    ~TPieceReader();

    // The next piece in file order, once it is read; nullopt when the source is read to its size
    // (or stopped). Rethrows a read error in place of the piece it cut short, and throws
    // TFileChangedError in place of a piece the source ended before its size, or after the last
    // piece when the source changed meanwhile.
    std::optional<TPiece> Next();
    // The buffer may be filled again.
    void Release(std::size_t Buffer);
    // Bytes handed out by Next so far.
    std::uint64_t BytesRead() const noexcept { return Handed_.load(std::memory_order_relaxed); }

private:
    void Run() noexcept;

    TByteSource& Source_;
    const std::size_t PieceSize_;
    const std::atomic<bool>* const ExternalStop_;
    std::vector<std::unique_ptr<char[]>> Buffers_;
    std::atomic<std::uint64_t> Handed_{0};
    // A mutex and condition variables rather than an atomic's wait and notify: some standard
    // libraries (MinGW's among them) build those without a futex and can miss a wake-up.
    std::mutex Mutex_;
    std::condition_variable Changed_;
    std::vector<std::size_t> Free_; // guarded by Mutex_
    std::deque<TPiece> Ready_;      // guarded by Mutex_
    bool Done_ = false;             // guarded by Mutex_
    bool Stop_ = false;             // guarded by Mutex_
    std::exception_ptr Error_;      // guarded by Mutex_
    std::thread Thread_;            // last: starts once everything above is ready
};

} // namespace vok::detail
