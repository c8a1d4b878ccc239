// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reads several byte sources one after another on a thread of its own, through one ring of a few
// fixed buffers, as TPieceReader reads one: a set of logs passes through the same few megabytes
// whatever the number and size of its files, and the next file is read while the last pieces of
// one are still parsed. A piece never holds bytes of two files; each file ends with a piece that
// says how it ended.

#include "byte_source.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vok::detail {

class TFilesReader {
public:
    // Opens file F for reading, on the reader's thread: its source, kept until the file is read,
    // or null with ErrMsg saying why.
    using TOpen =
        std::function<std::shared_ptr<TByteSource>(std::size_t File, std::string& ErrMsg)>;

    struct TPiece {
        enum class TKind {
            Bytes,  // Data[0, Size) of the file, in Buffer
            End,    // the file was read to its end
            Failed, // the file could not be opened (ErrMsg) or read (Error); no more of it comes
        };
        TKind Kind = TKind::Bytes;
        std::size_t File = 0;
        std::uint64_t FileSize = 0; // the source's size (at most, for a converted text)
        std::size_t Buffer = 0;
        const char* Data = nullptr;
        std::size_t Size = 0;
        std::string ErrMsg;
        std::exception_ptr Error;
    };

    TFilesReader(std::size_t Files, TOpen Open, std::size_t PieceSize, std::size_t Buffers,
                 const std::atomic<bool>* Stop = nullptr);
    TFilesReader(const TFilesReader&) = delete;
    TFilesReader& operator=(const TFilesReader&) = delete;
    // Stops the reading and waits for the thread.
    ~TFilesReader();

    // The next piece, in file order; nullopt once every file has ended (or the reading stopped).
    std::optional<TPiece> Next();
    // The buffer of a Bytes piece may be filled again.
    void Release(std::size_t Buffer);
    // No more of File is wanted: its reading ends, with an End piece, at the next piece.
    void Abandon(std::size_t File);

private:
    void Run() noexcept;
    // Reads one file to its end; false when the reading was stopped.
    bool ReadFile(std::size_t File, TByteSource& Source);
    void Push(TPiece Piece);

    const std::size_t Files_;
    const TOpen Open_;
    const std::size_t PieceSize_;
    const std::atomic<bool>* const ExternalStop_;
    std::vector<std::unique_ptr<char[]>> Buffers_;
    std::unique_ptr<std::atomic<bool>[]> Abandoned_;
    std::mutex Mutex_;
    std::condition_variable Changed_;
    std::vector<std::size_t> Free_; // guarded by Mutex_
    std::deque<TPiece> Ready_;      // guarded by Mutex_
    bool Done_ = false;             // guarded by Mutex_
    bool Stop_ = false;             // guarded by Mutex_
    std::thread Thread_;            // last: starts once everything above is ready
};

} // namespace vok::detail
