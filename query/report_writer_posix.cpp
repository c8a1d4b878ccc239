// SPDX-License-Identifier: GPL-3.0-or-later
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

// Writes the pieces one after the other.
int WriteAll(int Fd, TReportPieces Pieces) {
    for (const std::string_view Piece : Pieces) {
        if (const int Error = WriteAll(Fd, Piece); Error != 0)
            return Error;
    }
    return 0;
}

// Closes Fd; the errno of a failed close (a late write error on some file systems), or 0.
int CloseChecked(int Fd) {
    return ::close(Fd) == 0 || errno == EINTR ? 0 : errno;
}

// Whether the kernel's rule for links in shared folders lets this process follow the link Info
// describes at Path: a sticky folder that every user may write (/tmp) is where another user
// plants a link to a file only this process may change, so such a link is followed only when it
// is this process's own or the folder owner's. The rule holds here even where the system leaves
// it off, since the writer reads links itself and the system never sees them followed. False
// with Error 0 when the rule refuses the link, with Error set when its folder cannot be asked.
bool MayFollow(const std::string& Path, const struct stat& Info, int& Error) {
    if (Info.st_uid == ::geteuid())
        return true;
    const std::string Folder = detail::FolderOf(Path);
    struct stat Holder {};
    if (::stat(Folder.empty() ? "." : Folder.c_str(), &Holder) != 0) {
        Error = errno;
        return false;
    }
    constexpr mode_t Shared = S_ISVTX | S_IWOTH;
    return (Holder.st_mode & Shared) != Shared || Holder.st_uid == Info.st_uid;
}

// Where following the last part of a target ended.
struct TFollowed {
    // The file reached, or the name it would take; none on failure.
    std::optional<std::string> Path;
    // The errno of the failure; 0 when a link was refused.
    int Error = 0;
    // The link the rule above refused.
    std::string RefusedLink;
};

// The path of the file Path ends at once every symbolic link of its last part is followed. A
// link to nothing gives the name the file would take.
TFollowed FollowLinks(std::string Path) {
    for (int Hop = 0;; ++Hop) {
        struct stat Info {};
        if (::lstat(Path.c_str(), &Info) != 0) {
            if (errno == ENOENT)
                return {Path, 0, {}}; // the file is still to be made, under this name
            return {std::nullopt, errno, {}};
        }
        if (!S_ISLNK(Info.st_mode))
            return {Path, 0, {}};
        if (Hop == MaxLinkHops)
            return {std::nullopt, ELOOP, {}};
        int Error = 0;
        if (!MayFollow(Path, Info, Error))
            return {std::nullopt, Error, Error == 0 ? Path : std::string()};
        std::string Link(static_cast<std::size_t>(Info.st_size) + 1, '\0');
        ssize_t Length = 0;
        for (;;) {
            Length = ::readlink(Path.c_str(), Link.data(), Link.size());
            if (Length < 0)
                return {std::nullopt, errno, {}};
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
                                 TReportPieces Bytes) {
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
                                TReportPieces Bytes) {
    const std::size_t Size = SizeOf(Bytes);
    TDescriptor File(::open(Path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
    if (File.Get() < 0)
        return Failed(CreateFailureText(Target, SystemReason(errno)));
    int Error = 0;
#ifdef __linux__
    if (Size > 0 &&
        ::fallocate(File.Get(), FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(Size)) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS && errno != EINTR)
        Error = errno;
#endif
    if (Error == 0)
        Error = WriteAll(File.Get(), Bytes);
    if (Error == 0 && ::ftruncate(File.Get(), static_cast<off_t>(Size)) != 0)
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

// Gives the new file the owner, group and mode of the file it replaces; the errno when it cannot
// have them all (only a privileged process may give a file away, and the system drops a set-id bit
// it does not allow), since a replaced file that changed hands is no longer the file its owner
// shared.
int KeepOwnerAndMode(int Fd, const struct stat& Existing) {
    // The owner first: a change of owner clears the set-id bits that the mode then restores.
    if (::fchown(Fd, Existing.st_uid, Existing.st_gid) != 0 ||
        ::fchmod(Fd, Existing.st_mode & 07777) != 0)
        return errno;
    struct stat Made {};
    if (::fstat(Fd, &Made) != 0)
        return errno;
    const bool Kept = Made.st_uid == Existing.st_uid && Made.st_gid == Existing.st_gid &&
                      (Made.st_mode & 07777) == (Existing.st_mode & 07777);
    return Kept ? 0 : EPERM;
}

} // namespace

TReportWriteResult WriteReportFile(const std::string& Target, TReportPieces Bytes,
                                   const std::string& Protected) {
    if (Target.empty())
        return Failed(CreateFailureText(Target, SystemReason(ENOENT)));
    const TFollowed Followed = FollowLinks(Target);
    if (!Followed.RefusedLink.empty())
        return Failed(SharedLinkText(Target, Followed.RefusedLink));
    if (!Followed.Path)
        return Failed(CreateFailureText(Target, SystemReason(Followed.Error)));
    const std::string& Path = *Followed.Path;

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
    // A folder open to this process does not make its files so: the file's own permissions
    // decide, as they do for cp or a shell's ">".
    if (Exists && ::faccessat(AT_FDCWD, Path.c_str(), W_OK, AT_EACCESS) != 0)
        return Failed(CreateFailureText(Target, SystemReason(errno)));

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
        if (const int KeepError = KeepOwnerAndMode(File.Get(), Existing); KeepError != 0) {
            ::unlink(Temporary.c_str());
            return Failed(CreateFailureText(Target, SystemReason(KeepError)));
        }
    }
    int Error = WriteAll(File.Get(), Bytes);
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
