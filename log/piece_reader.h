// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reads a byte source on a thread of its own, piece after piece, while the caller works on the
// pieces already read: the copy out of the page cache (and the first touch of fresh pages, which
// the system must clear) then overlaps with the parsing instead of adding to it. The pieces go
// either into a ring of a few fixed buffers, so that the whole file passes through a few
// megabytes however large it is (the streamed answers), or one after another into a block that
// takes the whole file (the loader).

#include "byte_source.h"
#include "large_memory.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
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

    // The pieces a block is read in: each is handed over as soon as it is in the block.
    static constexpr std::size_t BlockPieceSize = 262144;

    // Reads through Buffers buffers of PieceSize bytes, each filled again once released. Stop,
    // when given, ends the reading after the piece in hand once it is set.
    TPieceReader(TByteSource& Source, std::size_t PieceSize, std::size_t Buffers,
                 const std::atomic<bool>* Stop = nullptr);
    // Reads into Block, which has room for Source.Size() bytes, in pieces of PieceSize, each
    // right after the one before; nothing is released.
    struct TIntoBlock {
        char* Block;
        std::size_t PieceSize = BlockPieceSize;
    };
    TPieceReader(TByteSource& Source, TIntoBlock Into, const std::atomic<bool>* Stop = nullptr);
    TPieceReader(const TPieceReader&) = delete;
    TPieceReader& operator=(const TPieceReader&) = delete;
    // Stops the reading after the piece in hand and waits for the thread.
    ~TPieceReader();

    // The next piece in file order, once it is read (into a block: every piece read by then, as
    // one); nullopt when the source is read to its size (or stopped). Rethrows a read error in
    // place of the piece it cut short, and throws TFileChangedError in place of a piece the
    // source ended before its size (unless the size is only an upper bound), or after the last
    // piece when the source changed meanwhile (TByteSource::CheckUnchanged).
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
    char* const Block_ = nullptr; // reading into a block rather than the buffers
    // The buffers, one after another in memory that the system backs with huge pages where it
    // can: the copy out of the page cache then runs about twice as fast (as into the loader's
    // block), and a buffer's memory is only taken once it is first filled.
    std::unique_ptr<TLargeArray<char>> Ring_;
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
