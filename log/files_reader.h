// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reads several byte sources on threads of their own, several files at once, through one ring of
// a few fixed buffers: a set of logs passes through the same few megabytes whatever the number
// and size of its files, and a folder of many small logs is read on several cores while the
// pieces are still handed out one file after another. A piece never holds bytes of two files;
// each file ends with a piece that says how it ended.

#include "byte_source.h"
#include "large_memory.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vok::detail {

class TFilesReader {
public:
    // Opens file F for reading, on a reading thread, while other files may be opened on the
    // others: its source, kept until the file is read, or null with ErrMsg saying why.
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

    // Reads on up to Readers threads (at least one), each file on one of them.
    TFilesReader(std::size_t Files, TOpen Open, std::size_t PieceSize, std::size_t Buffers,
                 const std::atomic<bool>* Stop = nullptr, std::size_t Readers = 1);
    TFilesReader(const TFilesReader&) = delete;
    TFilesReader& operator=(const TFilesReader&) = delete;
    // Stops the reading and waits for the threads.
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
    // A free buffer for File, once there is one it may take; nullopt once the reading stopped.
    std::optional<std::size_t> TakeBuffer(std::size_t File);

    const std::size_t Files_;
    const TOpen Open_;
    const std::size_t PieceSize_;
    const std::atomic<bool>* const ExternalStop_;
    // In memory that the system backs with huge pages where it can, as TPieceReader's ring: the
    // copy out of the page cache runs about twice as fast, and a buffer costs memory only once
    // it is first filled.
    TLargeArray<char> Ring_;
    std::unique_ptr<std::atomic<bool>[]> Abandoned_;
    std::mutex Mutex_;
    std::condition_variable Changed_;
    std::vector<std::size_t> Free_; // guarded by Mutex_
    // Buffers only the reading of the file handed out now may take: the files read ahead of it
    // can never hold every buffer while it waits for one.
    std::size_t Reserve_ = 0;
    std::size_t NextFile_ = 0; // the next file a reading thread takes; guarded by Mutex_
    std::size_t Current_ = 0;  // the file whose pieces Next hands out; guarded by Mutex_
    std::map<std::size_t, std::deque<TPiece>> Ready_; // by file; guarded by Mutex_
    bool Stop_ = false;                               // guarded by Mutex_
    bool Halted_ = false; // a reading thread ended on the caller's Stop; guarded by Mutex_
    std::vector<std::thread> Threads_; // last: they start once everything above is ready
};

} // namespace vok::detail
