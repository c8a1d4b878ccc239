// The report writer on POSIX systems.
#ifndef _WIN32

#include "file_messages.h"
#include "report_writer.h"
#include "report_writer_names.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <optional>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vok {

namespace {

using THow = TReportWriteResult::THow;

// Where a chain of symbolic links ends: a kernel follows at most this many.
constexpr int MaxLinkHops = 40;

std::string SystemReason(int Error) {
    return std::generic_category().message(Error);
}

TReportWriteResult Failed(std::string Message) {
    return {THow::Failed, std::move(Message)};
}

// Closes a descriptor when it goes; Release() when the caller closes it and checks the result.
class TDescriptor {
public:
    explicit TDescriptor(int Fd) noexcept : Fd_(Fd) {}
    TDescriptor(const TDescriptor&) = delete;
    TDescriptor& operator=(const TDescriptor&) = delete;
    ~TDescriptor() {
        if (Fd_ >= 0)
            ::close(Fd_);
    }
    int Get() const noexcept { return Fd_; }
    int Release() noexcept {
        const int Fd = Fd_;
        Fd_ = -1;
        return Fd;
    }

private:
    int Fd_;
};

// Writes all of Bytes at the descriptor's position; the errno of the failure, or 0.
int WriteAll(int Fd, std::string_view Bytes) {
    while (!Bytes.empty()) {
        const ssize_t Written = ::write(Fd, Bytes.data(), Bytes.size());
        if (Written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        Bytes.remove_prefix(static_cast<std::size_t>(Written));
    }
    return 0;
}

// Closes Fd; the errno of a failed close (a late write error on some file systems), or 0.
int CloseChecked(int Fd) {
    return ::close(Fd) == 0 || errno == EINTR ? 0 : errno;
}

// The path of the file Path ends at once every symbolic link of its last part is followed. A
// link to nothing gives the name the file would take. The errno on failure.
std::optional<std::string> FollowLinks(std::string Path, int& Error) {
    for (int Hop = 0;; ++Hop) {
        struct stat Info {};
        if (::lstat(Path.c_str(), &Info) != 0) {
            if (errno == ENOENT)
                return Path; // the file is still to be made, under this name
            Error = errno;
            return std::nullopt;
        }
        if (!S_ISLNK(Info.st_mode))
            return Path;
        if (Hop == MaxLinkHops) {
            Error = ELOOP;
            return std::nullopt;
        }
        std::string Link(static_cast<std::size_t>(Info.st_size) + 1, '\0');
        ssize_t Length = 0;
        for (;;) {
            Length = ::readlink(Path.c_str(), Link.data(), Link.size());
            if (Length < 0) {
                Error = errno;
                return std::nullopt;
            }
            if (static_cast<std::size_t>(Length) < Link.size())
                break;
            Link.resize(Link.size() * 2); // the link changed meanwhile
        }
        Link.resize(static_cast<std::size_t>(Length));
        Path = !Link.empty() && Link.front() == '/' ? Link : detail::FolderOf(Path) + Link;
    }
}

bool SameFile(const struct stat& A, const struct stat& B) {
    return A.st_dev == B.st_dev && A.st_ino == B.st_ino;
}

// Written to a FIFO, a terminal or a device as a shell's ">" would, but never waiting for a
// reader that is not there, and a reader that goes away is an error, not a signal.
TReportWriteResult WriteDirectly(const std::string& Target, const std::string& Path,
                                 std::string_view Bytes) {
    TDescriptor File(::open(Path.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
    if (File.Get() < 0)
        return Failed(CreateFailureText(Target, SystemReason(errno)));
    const int Flags = ::fcntl(File.Get(), F_GETFL);
    if (Flags >= 0)
        ::fcntl(File.Get(), F_SETFL, Flags & ~O_NONBLOCK);

    sigset_t Pipe;
    sigset_t Before;
    sigemptyset(&Pipe);
    sigaddset(&Pipe, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &Pipe, &Before);
    int Error = WriteAll(File.Get(), Bytes);
    if (Error == EPIPE && !sigismember(&Before, SIGPIPE)) {
        // Take back the signal the failed write raised, so that it does not end the process.
        const timespec Now{0, 0};
        while (::sigtimedwait(&Pipe, nullptr, &Now) < 0 && errno == EINTR) {
        }
    }
    ::pthread_sigmask(SIG_SETMASK, &Before, nullptr);
    if (Error == 0)
        Error = CloseChecked(File.Release());
    if (Error != 0)
        return Failed(WriteFailureText(Target, SystemReason(Error)));
    return {THow::Direct, {}};
}

// The folder allows no new file: the existing file is overwritten where it stands. This cannot
// be all or nothing; reserving the room first makes a full disk fail before a byte changes.
TReportWriteResult WriteInPlace(const std::string& Target, const std::string& Path,
                                std::string_view Bytes) {
    TDescriptor File(::open(Path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
    if (File.Get() < 0)
        return Failed(CreateFailureText(Target, SystemReason(errno)));
    int Error = 0;
#ifdef __linux__
    if (!Bytes.empty() &&
        ::fallocate(File.Get(), FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(Bytes.size())) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS && errno != EINTR)
        Error = errno;
#endif
    if (Error == 0)
        Error = WriteAll(File.Get(), Bytes);
    if (Error == 0 && ::ftruncate(File.Get(), static_cast<off_t>(Bytes.size())) != 0)
        Error = errno;
    if (Error == 0 && ::fsync(File.Get()) != 0)
        Error = errno;
    if (Error == 0)
        Error = CloseChecked(File.Release());
    if (Error != 0)
        return Failed(WriteFailureText(Target, SystemReason(Error)));
    return {THow::InPlace, {}};
}

// Makes the rename itself last through a crash; a folder that cannot be synced (some file
// systems refuse) does not undo a report that is already in place.
void SyncFolder(const std::string& Folder) {
    const int Handle =
        ::open(Folder.empty() ? "." : Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Handle < 0)
        return;
    (void)::fsync(Handle);
    ::close(Handle);
}

} // namespace

TReportWriteResult WriteReportFile(const std::string& Target, std::string_view Bytes,
                                   const std::string& Protected) {
    if (Target.empty())
        return Failed(CreateFailureText(Target, SystemReason(ENOENT)));
    int Error = 0;
    const std::optional<std::string> Resolved = FollowLinks(Target, Error);
    if (!Resolved)
        return Failed(CreateFailureText(Target, SystemReason(Error)));
    const std::string& Path = *Resolved;

    struct stat Existing {};
    const bool Exists = ::stat(Path.c_str(), &Existing) == 0;
    if (!Exists && errno != ENOENT)
        return Failed(CreateFailureText(Target, SystemReason(errno)));
    struct stat Input {};
    if (Exists && !Protected.empty() && ::stat(Protected.c_str(), &Input) == 0 &&
        SameFile(Existing, Input))
        return Failed(SameAsInputText(Target, Protected));
    if (Exists && S_ISDIR(Existing.st_mode))
        return Failed(CreateFailureText(Target, SystemReason(EISDIR)));
    if (Exists && !S_ISREG(Existing.st_mode))
        return WriteDirectly(Target, Path, Bytes);

    const std::string Folder = detail::FolderOf(Path);
    std::string Temporary;
    int Fd = -1;
    for (unsigned Attempt = 0; Attempt < detail::TemporaryAttempts && Fd < 0; ++Attempt) {
        Temporary = detail::TemporaryNameIn(Folder, Attempt);
        Fd = ::open(Temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
        if (Fd < 0 && errno != EEXIST) {
            const int CreateError = errno;
            if (Exists && (CreateError == EACCES || CreateError == EPERM))
                return WriteInPlace(Target, Path, Bytes);
            return Failed(CreateFailureText(Target, SystemReason(CreateError)));
        }
    }
    if (Fd < 0)
        return Failed(CreateFailureText(Target, SystemReason(EEXIST)));
    TDescriptor File(Fd);

    if (Exists) {
        // The owner first: a change of owner clears the set-id bits that the mode then restores.
        // Only a privileged process may give a file away; a member of the group may keep that.
        if (::fchown(File.Get(), Existing.st_uid, Existing.st_gid) != 0)
            (void)::fchown(File.Get(), static_cast<uid_t>(-1), Existing.st_gid);
        (void)::fchmod(File.Get(), Existing.st_mode & 07777);
    }
    Error = WriteAll(File.Get(), Bytes);
    if (Error == 0 && ::fsync(File.Get()) != 0)
        Error = errno;
    if (Error == 0)
        Error = CloseChecked(File.Release());
    if (Error == 0 && ::rename(Temporary.c_str(), Path.c_str()) != 0)
        Error = errno;
    if (Error != 0) {
        ::unlink(Temporary.c_str());
        return Failed(WriteFailureText(Target, SystemReason(Error)));
    }
    SyncFolder(Folder);
    return {THow::Replaced, {}};
}

} // namespace vok

#endif
