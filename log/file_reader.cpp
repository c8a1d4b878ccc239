#include "file_reader.h"

#include "loader.h"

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

[[noreturn]] void ThrowReadError(int Code) {
    throw TReadError(std::system_category().message(Code));
}

} // namespace

#ifdef _WIN32

namespace {

std::wstring Widen(const std::string& Utf8) {
    if (Utf8.empty())
        return {};
    const int Length =
        MultiByteToWideChar(CP_UTF8, 0, Utf8.data(), static_cast<int>(Utf8.size()), nullptr, 0);
    std::wstring Wide(static_cast<std::size_t>(Length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, Utf8.data(), static_cast<int>(Utf8.size()), Wide.data(),
                        Length);
    return Wide;
}

} // namespace

std::unique_ptr<TInputFile> TInputFile::Open(const std::string& FileName) {
    const std::wstring Wide = Widen(FileName);
    if (Wide.empty() || Wide.find(L'\0') != std::wstring::npos)
        return nullptr;
    HANDLE Handle = CreateFileW(Wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (Handle == INVALID_HANDLE_VALUE)
        return nullptr;
    LARGE_INTEGER Size{};
    if (GetFileType(Handle) != FILE_TYPE_DISK || !GetFileSizeEx(Handle, &Size)) {
        CloseHandle(Handle);
        return nullptr;
    }
    std::unique_ptr<TInputFile> File(new TInputFile());
    File->Handle_ = Handle;
    File->Size_ = static_cast<std::uint64_t>(Size.QuadPart);
    return File;
}

TInputFile::~TInputFile() {
    if (Handle_)
        CloseHandle(Handle_);
}

std::size_t TInputFile::Read(char* Buffer, std::size_t Count) {
    const DWORD Want = Count > 0x40000000u ? 0x40000000u : static_cast<DWORD>(Count);
    DWORD Got = 0;
    if (!ReadFile(Handle_, Buffer, Want, &Got, nullptr))
        ThrowReadError(static_cast<int>(GetLastError()));
    return Got;
}

void TInputFile::Rewind() {
    LARGE_INTEGER Start{};
    if (!SetFilePointerEx(Handle_, Start, nullptr, FILE_BEGIN))
        ThrowReadError(static_cast<int>(GetLastError()));
}

#else

std::unique_ptr<TInputFile> TInputFile::Open(const std::string& FileName) {
    if (FileName.empty() || FileName.find('\0') != std::string::npos)
        return nullptr;
    // Non-blocking, so that opening a FIFO cannot wait for a writer; it is refused below.
    const int Fd = ::open(FileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (Fd < 0)
        return nullptr;
    std::unique_ptr<TInputFile> File(new TInputFile());
    File->Fd_ = Fd;
    struct stat Info {};
    if (::fstat(Fd, &Info) != 0 || !S_ISREG(Info.st_mode))
        return nullptr;
#ifdef __linux__
    // A read lease is granted only while no process has the file open for writing: taking one
    // and giving it back at once tells whether a writer holds the file. Where leases are not
    // permitted (not the owner, some file systems) the file is simply read.
    if (::fcntl(Fd, F_SETLEASE, F_RDLCK) == 0)
        ::fcntl(Fd, F_SETLEASE, F_UNLCK);
    else if (errno == EAGAIN || errno == EBUSY)
        return nullptr;
    ::posix_fadvise(Fd, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
    const int Flags = ::fcntl(Fd, F_GETFL);
    if (Flags >= 0)
        ::fcntl(Fd, F_SETFL, Flags & ~O_NONBLOCK);
    File->Size_ = static_cast<std::uint64_t>(Info.st_size);
    return File;
}

TInputFile::~TInputFile() {
    if (Fd_ >= 0)
        ::close(Fd_);
}

std::size_t TInputFile::Read(char* Buffer, std::size_t Count) {
    for (;;) {
        const ssize_t Got = ::read(Fd_, Buffer, Count);
        if (Got >= 0)
            return static_cast<std::size_t>(Got);
        if (errno != EINTR)
            ThrowReadError(errno);
    }
}

void TInputFile::Rewind() {
    if (::lseek(Fd_, 0, SEEK_SET) != 0)
        ThrowReadError(errno);
}

#endif

} // namespace vok::detail
