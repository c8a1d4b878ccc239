// SPDX-License-Identifier: GPL-3.0-or-later
#include "files_reader.h"

#include "loader.h"

#include <algorithm>

namespace vok::detail {

TFilesReader::TFilesReader(std::size_t Files, TOpen Open, std::size_t PieceSize,
                           std::size_t Buffers, const std::atomic<bool>* Stop)
    : Files_(Files), Open_(std::move(Open)), PieceSize_(PieceSize), ExternalStop_(Stop),
      Abandoned_(std::make_unique<std::atomic<bool>[]>(Files)) {
    for (std::size_t F = 0; F < Files; ++F)
        Abandoned_[F] = false;
    for (std::size_t B = 0; B < Buffers; ++B) {
        Buffers_.push_back(std::make_unique_for_overwrite<char[]>(PieceSize));
        Free_.push_back(Buffers - 1 - B);
    }
    Thread_ = std::thread([this] { Run(); });
}

TFilesReader::~TFilesReader() {
    {
        const std::lock_guard Lock(Mutex_);
        Stop_ = true;
    }
    Changed_.notify_all();
    Thread_.join();
}

std::optional<TFilesReader::TPiece> TFilesReader::Next() {
    std::unique_lock Lock(Mutex_);
    Changed_.wait(Lock, [this] { return !Ready_.empty() || Done_; });
    if (Ready_.empty())
        return std::nullopt;
    TPiece Piece = std::move(Ready_.front());
    Ready_.pop_front();
    return Piece;
}

void TFilesReader::Release(std::size_t Buffer) {
    {
        const std::lock_guard Lock(Mutex_);
        Free_.push_back(Buffer);
    }
    Changed_.notify_all();
}

void TFilesReader::Abandon(std::size_t File) {
    if (File < Files_)
        Abandoned_[File] = true;
}

void TFilesReader::Push(TPiece Piece) {
    {
        const std::lock_guard Lock(Mutex_);
        Ready_.push_back(std::move(Piece));
    }
    Changed_.notify_all();
}

bool TFilesReader::ReadFile(std::size_t File, TByteSource& Source) {
    const std::uint64_t FileSize = Source.Size();
    std::uint64_t Left = FileSize;
    bool Ended = false; // the source gave all it had
    while (Left > 0 && !Abandoned_[File]) {
        std::size_t Buffer = 0;
        {
            std::unique_lock Lock(Mutex_);
            Changed_.wait(Lock, [this] { return !Free_.empty() || Stop_; });
            if (Stop_ || (ExternalStop_ && ExternalStop_->load(std::memory_order_relaxed)))
                return false;
            Buffer = Free_.back();
            Free_.pop_back();
        }
        char* const Data = Buffers_[Buffer].get();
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
    for (std::size_t F = 0; F < Files_; ++F) {
        {
            const std::lock_guard Lock(Mutex_);
            if (Stop_)
                break;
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
                if (!ReadFile(F, *Source))
                    break;
            }
        } catch (...) {
            End.Kind = TPiece::TKind::Failed;
            End.Error = std::current_exception();
        }
        Push(std::move(End));
    }
    {
        const std::lock_guard Lock(Mutex_);
        Done_ = true;
    }
    Changed_.notify_all();
}

} // namespace vok::detail
