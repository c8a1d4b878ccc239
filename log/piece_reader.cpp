// SPDX-License-Identifier: GPL-3.0-or-later
#include "piece_reader.h"

#include <algorithm>

namespace vok::detail {

// The reading thread starts in the body, after the free list is filled without the lock, since Run
// takes its buffers from that list.
TPieceReader::TPieceReader(TByteSource& Source, std::size_t PieceSize, std::size_t Buffers,
                           const std::atomic<bool>* Stop)
    : Source_(Source), PieceSize_(PieceSize), ExternalStop_(Stop),
      Ring_(std::make_unique<TLargeArray<char>>(PieceSize * Buffers)) {
    // Filled in descending order because Run takes from the back: with 3 buffers the list is 2, 1,
    // 0 and buffer 0 goes first.
    for (std::size_t B = 0; B < Buffers; ++B)
        Free_.push_back(Buffers - 1 - B);
    Thread_ = std::thread([this] { Run(); });
}

TPieceReader::TPieceReader(TByteSource& Source, TIntoBlock Into, const std::atomic<bool>* Stop)
    : Source_(Source), PieceSize_(Into.PieceSize), ExternalStop_(Stop), Block_(Into.Block) {
    Thread_ = std::thread([this] { Run(); });
}

TPieceReader::~TPieceReader() {
    {
        // Set under the lock so that Run cannot test the flag, miss the notification and then
        // sleep for good, which would hang the join.
        const std::lock_guard Lock(Mutex_);
        Stop_ = true;
    }
    Changed_.notify_all();
    Thread_.join();
}

std::optional<TPieceReader::TPiece> TPieceReader::Next() {
    std::unique_lock Lock(Mutex_);
    Changed_.wait(Lock, [this] { return !Ready_.empty() || Done_; });
    // Looked at before the error, so pieces queued ahead of a failure are still handed out in
    // order.
    if (!Ready_.empty()) {
        TPiece Piece = Ready_.front();
        Ready_.pop_front();
        // In a block the pieces lie back to back.
        for (; Block_ && !Ready_.empty(); Ready_.pop_front())
            Piece.Size += Ready_.front().Size;
        Handed_.fetch_add(Piece.Size, std::memory_order_relaxed);
        return Piece;
    }
    if (Error_)
        std::rethrow_exception(Error_);
    return std::nullopt;
}

void TPieceReader::Release(std::size_t Buffer) {
    if (Block_)
        return;
    {
        const std::lock_guard Lock(Mutex_);
        Free_.push_back(Buffer);
    }
    Changed_.notify_all();
}

void TPieceReader::Run() noexcept {
    // The file is read as it was when opened: bytes that a writer appends meanwhile are not.
    std::uint64_t Left = Source_.Size();
    std::uint64_t Offset = 0;
    bool Ended = false; // the source gave all it had
    std::exception_ptr Error;
    try {
        while (Left > 0) {
            std::size_t Buffer = 0;
            {
                std::unique_lock Lock(Mutex_);
                // Only the ring waits for the caller; into a block the reading runs on at its own
                // pace.
                if (!Block_)
                    Changed_.wait(Lock, [this] { return !Free_.empty() || Stop_; });
                // Leaving here keeps Left above 0 and Ended false, so the final check is skipped
                // and Next ends with nullopt, not an error.
                if (Stop_ || (ExternalStop_ && ExternalStop_->load(std::memory_order_relaxed)))
                    break;
                if (!Block_) {
                    Buffer = Free_.back();
                    Free_.pop_back();
                }
            }
            char* const Data = Block_ ? Block_ + Offset : Ring_->data() + Buffer * PieceSize_;
            // The minimum is taken in 64 bits, before the cast. 600000 bytes in pieces of 262144
            // are read as 262144, 262144 and 75712.
            const std::size_t Want =
                static_cast<std::size_t>(std::min<std::uint64_t>(PieceSize_, Left));
            std::size_t Got = 0;
            // A read may give less than asked; only 0 counts as the end.
            while (Got < Want) {
                const std::size_t Part = Source_.Read(Data + Got, Want - Got);
                if (Part == 0)
                    break;
                Got += Part;
            }
            const bool Short = Got < Want;
            {
                const std::lock_guard Lock(Mutex_);
                // A short piece is queued only when the size is an upper bound; otherwise its
                // buffer goes back unseen and the throw below follows.
                if (Got > 0 && !(Short && !Source_.SizeIsUpperBound()))
                    Ready_.push_back({Buffer, Data, Got});
                else if (!Block_)
                    Free_.push_back(Buffer);
            }
            Changed_.notify_all();
            if (Short) {
                // A file cut short while it was read: the piece's last line would pass for a
                // whole one.
                if (!Source_.SizeIsUpperBound())
                    throw TFileChangedError();
                Ended = true;
                break;
            }
            Left -= Got;
            Offset += Got;
        }
        if (Left == 0 || Ended)
            Source_.CheckUnchanged();
    } catch (...) {
        // Run is noexcept, so the exception is carried over to the caller's thread, where Next
        // rethrows it.
        Error = std::current_exception();
    }
    {
        const std::lock_guard Lock(Mutex_);
        // Stored together with Done_ under one lock: whoever sees Done_ also sees the error.
        Error_ = Error;
        Done_ = true;
    }
    Changed_.notify_all();
}

} // namespace vok::detail
