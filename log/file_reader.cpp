// SPDX-License-Identifier: GPL-3.0-or-later
#include "file_reader.h"

#include "line_ends.h"
#include "loader.h"

#include <algorithm>
#include <system_error>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vok::detail {

namespace {

// Opens a log, reads it in order or at a given offset, and tells whether it is still the same
// file, once for Windows and once for POSIX. Open checks the file, records its size and identity,
// and for Live mode has CompleteLinesEnd set the limit that Read then keeps to. Read moves
// Position_ along, while ReadAt leaves it alone, so looking at the end of the file does not
// disturb a reading in progress. After a Snapshot reading, CheckUnchanged compares the file under
// the name with what Open recorded. System failures during reading become TReadError here, from
// GetLastError or errno.
[[noreturn]] void ThrowReadError(int Code) {
    throw TReadError(std::system_category().message(Code));
}

} // namespace

#ifdef _WIN32

namespace {

std::wstring Widen(const std::string& Utf8) {
    // MultiByteToWideChar treats a length of zero as an error, so an empty name is answered here.
    if (Utf8.empty())
        return {};
    // The first call only measures. As the length is passed explicitly, no terminating zero is
    // counted or written. A failed conversion gives length 0 and so an empty name, which the
    // callers turn away.
    const int Length =
        MultiByteToWideChar(CP_UTF8, 0, Utf8.data(), static_cast<int>(Utf8.size()), nullptr, 0);
    std::wstring Wide(static_cast<std::size_t>(Length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, Utf8.data(), static_cast<int>(Utf8.size()), Wide.data(),
                        Length);
    return Wide;
}

} // namespace

std::unique_ptr<TInputFile> TInputFile::Open(const std::string& FileName, TOpenMode Mode,
                                             TOpenRefusal* Refusal) {
    TOpenRefusal Ignored = TOpenRefusal::None;
    TOpenRefusal& Why = Refusal ? *Refusal : Ignored;
    // Set before any check, so that each early return below reports Other unless it names a better
    // reason.
    Why = TOpenRefusal::Other;
    const std::wstring Wide = Widen(FileName);
    // c_str() would end at an embedded zero and open a different, shorter name.
    if (Wide.empty() || Wide.find(L'\0') != std::wstring::npos)
        return nullptr;
    // Sharing for reading only is what refuses a file another process has open for writing.
    const DWORD Share = Mode == TOpenMode::Snapshot
                            ? FILE_SHARE_READ
                            : FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    HANDLE Handle = CreateFileW(Wide.c_str(), GENERIC_READ, Share, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (Handle == INVALID_HANDLE_VALUE) {
        // Not shared for writing: another program holds the file open to write it.
        if (Mode == TOpenMode::Snapshot && GetLastError() == ERROR_SHARING_VIOLATION)
            Why = TOpenRefusal::WrittenByAnother;
        return nullptr;
    }
    std::unique_ptr<TInputFile> File(new TInputFile());
    // From here the object owns the handle, so the null returns below close it through the
    // destructor.
    File->Handle_ = Handle;
    LARGE_INTEGER Size{};
    BY_HANDLE_FILE_INFORMATION Info{};
    if (GetFileType(Handle) != FILE_TYPE_DISK || !GetFileSizeEx(Handle, &Size) ||
        !GetFileInformationByHandle(Handle, &Info))
        return nullptr;
    Why = TOpenRefusal::None;
    File->FullSize_ = static_cast<std::uint64_t>(Size.QuadPart);
    File->Size_ = File->FullSize_;
    File->Identity_.Device = Info.dwVolumeSerialNumber;
    // The two 32-bit halves make one number: high 1 and low 2 give 4294967298. CheckUnchanged must
    // build it the same way for the comparison to hold.
    File->Identity_.Number =
        (static_cast<std::uint64_t>(Info.nFileIndexHigh) << 32) | Info.nFileIndexLow;
    File->FileName_ = FileName;
    File->Snapshot_ = Mode == TOpenMode::Snapshot;
    if (Mode == TOpenMode::Live) {
        // Needs Handle_ and FullSize_ already set, since CompleteLinesEnd reads backwards from
        // FullSize_ through ReadAt.
        File->Size_ = File->CompleteLinesEnd(0);
        File->Limited_ = true;
    }
    return File;
}

bool TInputFile::Missing(const std::string& FileName) {
    const std::wstring Wide = Widen(FileName);
    if (Wide.empty() || Wide.find(L'\0') != std::wstring::npos)
        return false;
    if (GetFileAttributesW(Wide.c_str()) != INVALID_FILE_ATTRIBUTES)
        return false;
    const DWORD Error = GetLastError();
    // Other errors, such as denied access, mean that something may be there, so they don't count
    // as missing.
    return Error == ERROR_FILE_NOT_FOUND || Error == ERROR_PATH_NOT_FOUND;
}

TInputFile::~TInputFile() {
    if (Handle_)
        CloseHandle(Handle_);
}

std::size_t TInputFile::Read(char* Buffer, std::size_t Count) {
    // Position_ never passes Size_ in a limited file, so the subtraction cannot wrap. With Size_
    // 100 and Position_ 90, a request for 64 bytes becomes 10, and the next one becomes 0, which
    // reads as the end.
    if (Limited_)
        Count = static_cast<std::size_t>(std::min<std::uint64_t>(Count, Size_ - Position_));
    const std::size_t Got = ReadAt(Position_, Buffer, Count);
    Position_ += Got;
    return Got;
}

std::size_t TInputFile::ReadAt(std::uint64_t Offset, char* Buffer, std::size_t Count) {
    std::size_t Done = 0;
    while (Done < Count) {
        const std::size_t Left = Count - Done;
        // ReadFile takes a 32-bit count, so a larger request goes in rounds of at most 1 GiB; 2.5
        // GiB takes at least three.
        const DWORD Want = Left > 0x40000000u ? 0x40000000u : static_cast<DWORD>(Left);
        OVERLAPPED At{};
        const std::uint64_t From = Offset + Done;
        // The offset travels in two halves: 0x100000005 becomes OffsetHigh 1 and Offset 5.
        At.Offset = static_cast<DWORD>(From & 0xFFFFFFFFu);
        At.OffsetHigh = static_cast<DWORD>(From >> 32);
        DWORD Got = 0;
        if (!ReadFile(Handle_, Buffer + Done, Want, &Got, &At)) {
            const DWORD Error = GetLastError();
            // With an explicit offset, reading at or past the end is reported as this error. It is
            // an ordinary end, and what was read so far is returned.
            if (Error == ERROR_HANDLE_EOF)
                break;
            ThrowReadError(static_cast<int>(Error));
        }
        if (Got == 0)
            break;
        Done += Got;
    }
    return Done;
}

void TInputFile::Rewind() {
    // Every ReadFile here gets its offset from Position_ or the caller, so the system's own file
    // pointer needs no reset.
    Position_ = 0;
}

std::uint64_t TInputFile::SizeNow() const {
    LARGE_INTEGER Size{};
    if (!GetFileSizeEx(Handle_, &Size))
        ThrowReadError(static_cast<int>(GetLastError()));
    return static_cast<std::uint64_t>(Size.QuadPart);
}

void TInputFile::CheckUnchanged() {
    if (!Snapshot_)
        return;
    LARGE_INTEGER Size{};
    if (!GetFileSizeEx(Handle_, &Size))
        ThrowReadError(static_cast<int>(GetLastError()));
    // Growth is accepted: a file opened at 500 bytes may now have 700, but 499 means that bytes
    // already counted on are gone.
    if (static_cast<std::uint64_t>(Size.QuadPart) < FullSize_)
        throw TFileChangedError();
    // The file under the name now: opened for its attributes only, so that no sharing refuses it.
    HANDLE Named = CreateFileW(Widen(FileName_).c_str(), FILE_READ_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (Named == INVALID_HANDLE_VALUE)
        throw TFileChangedError();
    BY_HANDLE_FILE_INFORMATION Info{};
    const bool Known = GetFileInformationByHandle(Named, &Info) != 0;
    CloseHandle(Named);
    TFileIdentity Now;
    Now.Device = Info.dwVolumeSerialNumber;
    Now.Number = (static_cast<std::uint64_t>(Info.nFileIndexHigh) << 32) | Info.nFileIndexLow;
    // When the query failed, Info holds nothing to compare, so an unknown identity counts as a
    // change.
    if (!Known || Now != Identity_)
        throw TFileChangedError();
}

#else

std::unique_ptr<TInputFile> TInputFile::Open(const std::string& FileName, TOpenMode Mode,
                                             TOpenRefusal* Refusal) {
    TOpenRefusal Ignored = TOpenRefusal::None;
    TOpenRefusal& Why = Refusal ? *Refusal : Ignored;
    Why = TOpenRefusal::Other;
    if (FileName.empty() || FileName.find('\0') != std::string::npos)
        return nullptr;
    // Non-blocking, so that opening a FIFO cannot wait for a writer; it is refused below.
    const int Fd = ::open(FileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (Fd < 0)
        return nullptr;
    std::unique_ptr<TInputFile> File(new TInputFile());
    File->Fd_ = Fd;
    struct stat Info {};
    // fstat asks about the descriptor, not the name, so the answer holds for the opened file even
    // if the name is replaced meanwhile. Returning here closes Fd through File.
    if (::fstat(Fd, &Info) != 0 || !S_ISREG(Info.st_mode))
        return nullptr;
#ifdef __linux__
    // A read lease is granted only while no process has the file open for writing: taking one
    // and giving it back at once tells whether a writer holds the file. Where leases are not
    // permitted (not the owner, some file systems) the file is simply read.
    if (Mode == TOpenMode::Snapshot) {
        if (::fcntl(Fd, F_SETLEASE, F_RDLCK) == 0)
            ::fcntl(Fd, F_SETLEASE, F_UNLCK);
        else if (errno == EAGAIN || errno == EBUSY) {
            Why = TOpenRefusal::WrittenByAnother;
            return nullptr;
        }
    }
    ::posix_fadvise(Fd, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
    Why = TOpenRefusal::None;
    const int Flags = ::fcntl(Fd, F_GETFL);
    // Only the open needed O_NONBLOCK; the other status flags are kept as they were.
    if (Flags >= 0)
        ::fcntl(Fd, F_SETFL, Flags & ~O_NONBLOCK);
    File->FullSize_ = static_cast<std::uint64_t>(Info.st_size);
    File->Size_ = File->FullSize_;
    File->Identity_.Device = static_cast<std::uint64_t>(Info.st_dev);
    File->Identity_.Number = static_cast<std::uint64_t>(Info.st_ino);
    File->FileName_ = FileName;
    File->Snapshot_ = Mode == TOpenMode::Snapshot;
    if (Mode == TOpenMode::Live) {
        File->Size_ = File->CompleteLinesEnd(0);
        File->Limited_ = true;
    }
    return File;
}

bool TInputFile::Missing(const std::string& FileName) {
    if (FileName.empty() || FileName.find('\0') != std::string::npos)
        return false;
    struct stat Info {};
    // ENOTDIR means that a parent in the path is no directory, so nothing can stand under the
    // name. stat follows links, which makes a dangling link missing too.
    return ::stat(FileName.c_str(), &Info) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

TInputFile::~TInputFile() {
    // 0 is a valid descriptor; only the initial -1 means that none is held.
    if (Fd_ >= 0)
        ::close(Fd_);
}

std::size_t TInputFile::Read(char* Buffer, std::size_t Count) {
    if (Limited_)
        Count = static_cast<std::size_t>(std::min<std::uint64_t>(Count, Size_ - Position_));
    if (Count == 0)
        return 0;
    for (;;) {
        // Makes one successful read at most, so fewer bytes than asked for does not mean the end;
        // only 0 does. It goes on from the descriptor's own offset, which Position_ mirrors for
        // the limit above.
        const ssize_t Got = ::read(Fd_, Buffer, Count);
        if (Got >= 0) {
            Position_ += static_cast<std::uint64_t>(Got);
            return static_cast<std::size_t>(Got);
        }
        // A signal interrupted the call before any byte arrived, so the same read is simply tried
        // again.
        if (errno != EINTR)
            ThrowReadError(errno);
    }
}

std::size_t TInputFile::ReadAt(std::uint64_t Offset, char* Buffer, std::size_t Count) {
    std::size_t Done = 0;
    while (Done < Count) {
        // pread leaves the descriptor's offset where it is, which is what keeps Read undisturbed.
        // Short reads are continued from Done until Count is reached or the file ends.
        const ssize_t Got =
            ::pread(Fd_, Buffer + Done, Count - Done, static_cast<off_t>(Offset + Done));
        if (Got < 0) {
            if (errno == EINTR)
                continue;
            ThrowReadError(errno);
        }
        if (Got == 0)
            break;
        Done += static_cast<std::size_t>(Got);
    }
    return Done;
}

void TInputFile::Rewind() {
    // Read uses the descriptor's offset, so it must go back along with Position_. If lseek fails,
    // Position_ stays as it was and the two still agree.
    if (::lseek(Fd_, 0, SEEK_SET) != 0)
        ThrowReadError(errno);
    Position_ = 0;
}

std::uint64_t TInputFile::SizeNow() const {
    struct stat Info {};
    if (::fstat(Fd_, &Info) != 0)
        ThrowReadError(errno);
    return static_cast<std::uint64_t>(Info.st_size);
}

void TInputFile::CheckUnchanged() {
    if (!Snapshot_)
        return;
    struct stat Open {};
    if (::fstat(Fd_, &Open) != 0)
        ThrowReadError(errno);
    // Only a shorter file fails here; bytes appended since the opening are allowed.
    if (static_cast<std::uint64_t>(Open.st_size) < FullSize_)
        throw TFileChangedError();
    // Renamed over or deleted: the descriptor still reads the old file, but the name no longer
    // gives what was read.
    struct stat Named {};
    if (::stat(FileName_.c_str(), &Named) != 0 ||
        static_cast<std::uint64_t>(Named.st_dev) != Identity_.Device ||
        static_cast<std::uint64_t>(Named.st_ino) != Identity_.Number)
        throw TFileChangedError();
}

#endif

std::uint64_t TInputFile::CompleteLinesEnd(std::uint64_t Begin, std::size_t UnitBytes,
                                           bool BigEndian) {
    // Only the bytes after the last line end are read (a window or two), not the whole file.
    constexpr std::size_t Window = 65536;
    char Buffer[Window];
    // Leaves out a trailing half character: with Begin 2, FullSize_ 101 and 2-byte units, 99 bytes
    // make 49 units and To is 100. The min keeps a Begin beyond the file from wrapping round, and
    // the loop is then skipped.
    std::uint64_t To = Begin + (FullSize_ - std::min(Begin, FullSize_)) / UnitBytes * UnitBytes;
    // The last window ends where the file does, and a CR there waits; any window before it ends
    // with a byte known to be no line end.
    bool Final = false;
    while (To > Begin) {
        const auto Count = static_cast<std::size_t>(std::min<std::uint64_t>(Window, To - Begin));
        const std::uint64_t From = To - Count;
        // Fewer bytes than FullSize_ promised means that the file was cut short since it was
        // opened.
        if (ReadAt(From, Buffer, Count) != Count)
            return Begin;
        const auto Unit = [&](std::size_t I) -> unsigned {
            if (UnitBytes == 1)
                return static_cast<unsigned char>(Buffer[I]);
            const unsigned First = static_cast<unsigned char>(Buffer[2 * I]);
            const unsigned Second = static_cast<unsigned char>(Buffer[2 * I + 1]);
            return BigEndian ? (First << 8u) | Second : (Second << 8u) | First;
        };
        // End counts units within this window, and 0 means no line end was found. With From 34464,
        // End 10 and 2-byte units, the result is 34484.
        if (const std::size_t End = CompleteLinesEndOf(Unit, 0, Count / UnitBytes, Final); End > 0)
            return From + End * UnitBytes;
        Final = true;
        To = From;
    }
    // No line is complete yet, so a Live file opened now has Size_ 0 and reads as empty.
    return Begin;
}

} // namespace vok::detail
