// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Opening and reading an ERRORS file through the operating system.

#include "byte_source.h"
#include "error_list.h"
#include "open_refusal.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace vok::detail {

// How a file is opened.
enum class TOpenMode {
    // As it stands: shared for reading only, and refused while another process has it open for
    // writing, where the system can tell. Read to its end, its last line with or without a line
    // end.
    Snapshot,
    // A log that a machine may be writing: shared with writers (and with renaming or deleting, so
    // that the writer can rotate it), and read only up to the end of its last complete line (the
    // writer may be in the middle of the next one), unless a Ctrl-Z ends the file before that.
    Live,
    // Shared as Live, read to its end: a look at what was appended to a followed file.
    Watch,
};

class TInputFile final : public TByteSource {
public:
    // A regular file, opened read-only as Mode says. Null when it cannot be opened for any
    // reason: missing, not a regular file (a directory, a FIFO, a device), no access, or refused
    // as Mode says; Refusal, when given, then tells which (TOpenRefusal::None when opened).
    static std::unique_ptr<TInputFile> Open(const std::string& FileName,
                                            TOpenMode Mode = TOpenMode::Snapshot,
                                            TOpenRefusal* Refusal = nullptr);
    // True when nothing stands under FileName (a link to nothing counts as nothing), as opposed
    // to something there that cannot be opened: a log that may yet be written.
    static bool Missing(const std::string& FileName);

    TInputFile(const TInputFile&) = delete;
    TInputFile& operator=(const TInputFile&) = delete;
    ~TInputFile() override;

    // The file's size when it was opened; for a Live file, the end of its last complete line.
    std::uint64_t Size() const noexcept override { return Size_; }
    // The whole size when it was opened.
    std::uint64_t FullSize() const noexcept { return FullSize_; }
    TFileIdentity Identity() const noexcept { return Identity_; }
    // The whole size now: a file kept open while its writer appends to it. Throws TReadError with
    // the system's text.
    std::uint64_t SizeNow() const;

    // Reads up to Count bytes; 0 at the end of the file. Throws TReadError with the system's text.
    std::size_t Read(char* Buffer, std::size_t Count) override;

    // A file opened as Snapshot must still be the file under its name, with at least the bytes it
    // had when opened; a Live or Watch file is followed, and its follower tells a rotated or
    // truncated log for itself. Throws TFileChangedError, or TReadError with the system's text.
    void CheckUnchanged() override;

    // Reads again from the first byte. Throws TReadError with the system's text.
    void Rewind();

    // Reads up to Count bytes from Offset on, fewer only at the end of the file. Does not move
    // where Read goes on. Throws TReadError with the system's text.
    std::size_t ReadAt(std::uint64_t Offset, char* Buffer, std::size_t Count);

    // Just after the last complete line of the file's text from Begin on, by the rule of
    // line_ends.h (a CR at the file's end waits for the byte after it): what a Live file is read
    // up to. The text is read from its back; its characters are UnitBytes bytes each, 1 or 2
    // (UTF-16, big-endian or not as BigEndian says). Begin when there is none, or when the file was
    // cut short meanwhile. Throws TReadError with the system's text.
    std::uint64_t CompleteLinesEnd(std::uint64_t Begin, std::size_t UnitBytes = 1,
                                   bool BigEndian = false);

private:
    TInputFile() = default;

#ifdef _WIN32
    void* Handle_ = nullptr;
#else
    int Fd_ = -1;
#endif
    std::uint64_t Size_ = 0;
    std::uint64_t FullSize_ = 0;
    std::uint64_t Position_ = 0; // where Read goes on
    bool Limited_ = false;       // Read stops at Size_
    bool Snapshot_ = false;      // opened as TOpenMode::Snapshot
    TFileIdentity Identity_;
    std::string FileName_;
};

} // namespace vok::detail
