// SPDX-License-Identifier: GPL-3.0-or-later
#include "files_reader.h"

#include "loader.h"

#include <algorithm>
#include <system_error>

namespace vok::detail {

// Reads files on several threads into shared buffers and hands their pieces out in file order.
// Each thread takes the next file number, fills free buffers and queues the pieces under that
// file; Next empties the current file's queue before moving to the following one. The caller must
// Release the buffer of each Bytes piece, or the threads run out of them. One mutex and one
// condition variable serve the threads and the caller alike.
TFilesReader::TFilesReader(std::size_t Files, TOpen Open, std::size_t PieceSize,
                           std::size_t Buffers, const std::atomic<bool>* Stop, std::size_t Readers)
    : Files_(Files), Open_(std::move(Open)), PieceSize_(PieceSize), ExternalStop_(Stop),
      Ring_(PieceSize * Buffers), Abandoned_(std::make_unique<std::atomic<bool>[]>(Files)) {
    for (std::size_t F = 0; F < Files; ++F)
        Abandoned_[F] = false;
    // TakeBuffer takes from the back: of 4 buffers, listed 3, 2, 1, 0, buffer 0 goes first. A
    // released buffer is the next one reused, so spare ones may stay untouched.
    for (std::size_t B = 0; B < Buffers; ++B)
        Free_.push_back(Buffers - 1 - B);
    // With 4 buffers the reserve is 2: a file read ahead gets a buffer only while at least 3 are
    // free. With a single buffer, only the current file can take it.
    Reserve_ = std::max<std::size_t>(1, Buffers / 2);
    // The inner max keeps the clamp's upper bound at 1 or more when there are no files; the one
    // thread then ends at once.
    Readers = std::clamp<std::size_t>(Readers, 1, std::max<std::size_t>(Files, 1));
    try {
        for (std::size_t R = 0; R < Readers; ++R)
            Threads_.emplace_back([this] { Run(); });
    } catch (const std::system_error&) {
        // No more threads to be had: those running read every file, the first one at least.
        if (Threads_.empty())
            throw;
    }
}

TFilesReader::~TFilesReader() {
    {
        // Set under the mutex, so that no waiting thread can test its condition, miss the change
        // and then sleep through the notification.
        const std::lock_guard Lock(Mutex_);
        Stop_ = true;
    }
    Changed_.notify_all();
    for (std::thread& Thread : Threads_)
        Thread.join();
}

std::optional<TFilesReader::TPiece> TFilesReader::Next() {
    std::unique_lock Lock(Mutex_);
    for (;;) {
        if (Current_ >= Files_ || Stop_)
            return std::nullopt;
        const auto Own = Ready_.find(Current_);
        if (Own != Ready_.end() && !Own->second.empty()) {
            TPiece Piece = std::move(Own->second.front());
            Own->second.pop_front();
            if (Piece.Kind != TPiece::TKind::Bytes) {
                // The file's last piece: the next file's reading may now take any buffer.
                Ready_.erase(Own);
                ++Current_;
                Lock.unlock();
                Changed_.notify_all();
            }
            return Piece;
        }
        // Looked at only when nothing of the current file is queued, so pieces already read go out
        // first. A halted thread queues no End piece, and without this test Next could wait
        // forever.
        if (Halted_)
            return std::nullopt;
        Changed_.wait(Lock);
    }
}

void TFilesReader::Release(std::size_t Buffer) {
    {
        const std::lock_guard Lock(Mutex_);
        Free_.push_back(Buffer);
    }
    // Wakes all: a single thread woken might be one reading ahead that the reserve still holds
    // back.
    Changed_.notify_all();
}

// Pieces already queued still come out of Next, and their buffers still have to be released.
void TFilesReader::Abandon(std::size_t File) {
    if (File < Files_)
        Abandoned_[File] = true;
}

void TFilesReader::Push(TPiece Piece) {
    {
        const std::lock_guard Lock(Mutex_);
        Ready_[Piece.File].push_back(std::move(Piece));
    }
    Changed_.notify_all();
}

std::optional<std::size_t> TFilesReader::TakeBuffer(std::size_t File) {
    std::unique_lock Lock(Mutex_);
    Changed_.wait(Lock, [&] {
        return Stop_ || (!Free_.empty() && (File == Current_ || Free_.size() > Reserve_));
    });
    if (Stop_ || (ExternalStop_ && ExternalStop_->load(std::memory_order_relaxed))) {
        Halted_ = true;
        Lock.unlock();
        Changed_.notify_all();
        return std::nullopt;
    }
    const std::size_t Buffer = Free_.back();
    Free_.pop_back();
    return Buffer;
}

bool TFilesReader::ReadFile(std::size_t File, TByteSource& Source) {
    const std::uint64_t FileSize = Source.Size();
    std::uint64_t Left = FileSize;
    bool Ended = false; // the source gave all it had
    while (Left > 0 && !Abandoned_[File]) {
        const std::optional<std::size_t> Taken = TakeBuffer(File);
        if (!Taken)
            return false;
        const std::size_t Buffer = *Taken;
        char* const Data = Ring_.data() + Buffer * PieceSize_;
        // A source of 250 bytes read in pieces of 100 gives 100, 100 and 50. If 250 is the real
        // length of a converted text whose Size() said 300, the third piece asks for 100, gets 50
        // and ends the file.
        const std::size_t Want =
            static_cast<std::size_t>(std::min<std::uint64_t>(PieceSize_, Left));
        std::size_t Got = 0;
        try {
            while (Got < Want) {
                const std::size_t Part = Source.Read(Data + Got, Want - Got);
                if (Part == 0)
                    break;
                Got += Part;
            }
            // A file cut short while it was read: its last line would pass for a whole one.
            if (Got < Want && !Source.SizeIsUpperBound())
                throw TFileChangedError();
        } catch (...) {
            // No piece carries this buffer yet, so nobody else would give it back.
            Release(Buffer);
            throw;
        }
        if (Got > 0) {
            TPiece Piece;
            Piece.File = File;
            Piece.FileSize = FileSize;
            Piece.Buffer = Buffer;
            Piece.Data = Data;
            Piece.Size = Got;
            Push(std::move(Piece));
        } else {
            // Reached when a converted text ends exactly where the previous piece did.
            Release(Buffer);
        }
        if (Got < Want) {
            Ended = true;
            break;
        }
        Left -= Got;
    }
    if (!Abandoned_[File] && (Left == 0 || Ended))
        Source.CheckUnchanged();
    return true;
}

void TFilesReader::Run() noexcept {
    for (;;) {
        std::size_t F = 0;
        {
            const std::lock_guard Lock(Mutex_);
            if (Stop_ || NextFile_ >= Files_)
                return;
            F = NextFile_++;
        }
        TPiece End;
        End.File = F;
        End.Kind = TPiece::TKind::End;
        try {
            const std::shared_ptr<TByteSource> Source = Open_(F, End.ErrMsg);
            if (!Source) {
                End.Kind = TPiece::TKind::Failed;
            } else {
                End.FileSize = Source->Size();
                // No End piece after a stop: Stop_ or Halted_ tells Next instead.
                if (!ReadFile(F, *Source))
                    return;
            }
        } catch (...) {
            End.Kind = TPiece::TKind::Failed;
            End.Error = std::current_exception();
        }
        // Queued by the thread that queued the file's bytes, so it comes after all of them. A
        // failed file ends here too, and the thread goes on to the next one.
        Push(std::move(End));
    }
}

} // namespace vok::detail
