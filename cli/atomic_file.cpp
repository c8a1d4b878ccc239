#include "atomic_file.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <system_error>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vok::cli {

namespace {

std::string CreateFailure(const std::string& Path, const std::string& Reason) {
    return "Unable to create file \"" + Path + "\": " + Reason;
}

std::string WriteFailure(const std::string& Path, const std::string& Reason) {
    return "Unable to write file \"" + Path + "\": " + Reason;
}

// The folder part of Path, separator included; empty for a bare name (the current folder).
std::string FolderOf(const std::string& Path) {
#ifdef _WIN32
    const std::size_t Last = Path.find_last_of("\\/:");
#else
    const std::size_t Last = Path.rfind('/');
#endif
    return Last == std::string::npos ? std::string() : Path.substr(0, Last + 1);
}

// A name no other writer picks: the process, a counter and the clock. The creation still refuses
// an existing name, and the caller tries again then.
std::string TemporaryName(const std::string& Folder, unsigned Attempt) {
    static std::atomic<unsigned> Counter{0};
    const auto Ticks = static_cast<unsigned long long>(
        std::chrono::steady_clock::now().time_since_epoch().count());
#ifdef _WIN32
    const unsigned long Process = GetCurrentProcessId();
#else
    const auto Process = static_cast<unsigned long>(getpid());
#endif
    return Folder + ".vok-report-" + std::to_string(Process) + "-" +
           std::to_string(Counter.fetch_add(1)) + "-" +
           std::to_string((Ticks + Attempt) % 1000000) + ".tmp";
}

constexpr unsigned MaxAttempts = 100;

#ifdef _WIN32

std::wstring Wide(const std::string& Utf8) {
    if (Utf8.empty())
        return {};
    const int Length =
        MultiByteToWideChar(CP_UTF8, 0, Utf8.data(), static_cast<int>(Utf8.size()), nullptr, 0);
    std::wstring Text(static_cast<std::size_t>(Length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, Utf8.data(), static_cast<int>(Utf8.size()), Text.data(),
                        Length);
    return Text;
}

std::string SystemReason(DWORD Error) {
    std::string Reason = std::system_category().message(static_cast<int>(Error));
    while (!Reason.empty() &&
           (Reason.back() == '\n' || Reason.back() == '\r' || Reason.back() == ' '))
        Reason.pop_back();
    return Reason;
}

std::optional<std::string> WriteAll(HANDLE File, std::string_view Bytes) {
    while (!Bytes.empty()) {
        const DWORD Part =
            Bytes.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(Bytes.size());
        DWORD Written = 0;
        if (!WriteFile(File, Bytes.data(), Part, &Written, nullptr))
            return SystemReason(GetLastError());
        Bytes.remove_prefix(Written);
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> WriteFileAtomically(const std::string& Path, std::string_view Bytes) {
    const std::string Folder = FolderOf(Path);
    std::wstring Temporary;
    HANDLE File = INVALID_HANDLE_VALUE;
    for (unsigned Attempt = 0; Attempt < MaxAttempts && File == INVALID_HANDLE_VALUE; ++Attempt) {
        Temporary = Wide(TemporaryName(Folder, Attempt));
        File = CreateFileW(Temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        if (File == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS)
            return CreateFailure(Path, SystemReason(GetLastError()));
    }
    if (File == INVALID_HANDLE_VALUE)
        return CreateFailure(Path, SystemReason(ERROR_FILE_EXISTS));

    std::optional<std::string> Reason = WriteAll(File, Bytes);
    if (!Reason && !FlushFileBuffers(File))
        Reason = SystemReason(GetLastError());
    if (!CloseHandle(File) && !Reason)
        Reason = SystemReason(GetLastError());
    if (Reason) {
        DeleteFileW(Temporary.c_str());
        return WriteFailure(Path, *Reason);
    }
    if (!MoveFileExW(Temporary.c_str(), Wide(Path).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD Error = GetLastError();
        DeleteFileW(Temporary.c_str());
        return CreateFailure(Path, SystemReason(Error));
    }
    return std::nullopt;
}

#else

std::string SystemReason(int Error) {
    return std::generic_category().message(Error);
}

std::optional<std::string> WriteAll(int File, std::string_view Bytes) {
    while (!Bytes.empty()) {
        const ssize_t Written = ::write(File, Bytes.data(), Bytes.size());
        if (Written < 0) {
            if (errno == EINTR)
                continue;
            return SystemReason(errno);
        }
        Bytes.remove_prefix(static_cast<std::size_t>(Written));
    }
    return std::nullopt;
}

// Makes the rename itself last through a crash; a folder that cannot be synced (some file
// systems refuse) does not undo a report that is already in place.
void SyncFolder(const std::string& Folder) {
    const int Handle = ::open(Folder.empty() ? "." : Folder.c_str(), O_RDONLY | O_CLOEXEC);
    if (Handle < 0)
        return;
    (void)::fsync(Handle);
    ::close(Handle);
}

} // namespace

std::optional<std::string> WriteFileAtomically(const std::string& Path, std::string_view Bytes) {
    const std::string Folder = FolderOf(Path);
    std::string Temporary;
    int File = -1;
    for (unsigned Attempt = 0; Attempt < MaxAttempts && File < 0; ++Attempt) {
        Temporary = TemporaryName(Folder, Attempt);
        File = ::open(Temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (File < 0 && errno != EEXIST)
            return CreateFailure(Path, SystemReason(errno));
    }
    if (File < 0)
        return CreateFailure(Path, SystemReason(EEXIST));

    struct stat Existing {};
    if (::stat(Path.c_str(), &Existing) == 0 && S_ISREG(Existing.st_mode))
        (void)::fchmod(File, Existing.st_mode & 07777);

    std::optional<std::string> Reason = WriteAll(File, Bytes);
    if (!Reason && ::fsync(File) != 0)
        Reason = SystemReason(errno);
    if (::close(File) != 0 && !Reason)
        Reason = SystemReason(errno);
    if (Reason) {
        ::unlink(Temporary.c_str());
        return WriteFailure(Path, *Reason);
    }
    if (::rename(Temporary.c_str(), Path.c_str()) != 0) {
        const int Error = errno;
        ::unlink(Temporary.c_str());
        return CreateFailure(Path, SystemReason(Error));
    }
    SyncFolder(Folder);
    return std::nullopt;
}

#endif

} // namespace vok::cli
